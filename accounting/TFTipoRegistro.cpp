/*
 * The first step of a registration. It takes the dates, the document number, the currency and the
 * causal, chosen among fixed captions and the user's templates. When automatic protocols are on,
 * choosing a causal proposes the next protocol of its register. OK checks the dates and then the
 * registers' numbering. Only then are DataReg, DataDoc and Causale set, and the dialog accepted. A
 * caller may set DataReg, and FixedDocument, before showing it.
 */
#include "accounting/TFTipoRegistro.h"

#include "accounting/Causals.h"
#include "accounting/TDM.h"
#include "core/Util.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace accounting {

namespace {

// Wraps one input in a titled group box and adds the box to the dialog's column.
QGroupBox *group(QWidget *parent, QVBoxLayout *layout, const char *caption, QWidget *content)
{
    auto *box = new QGroupBox(QString::fromUtf8(caption), parent);
    auto *l = new QHBoxLayout(box);
    l->addWidget(content);
    layout->addWidget(box);
    return box;
}

} // namespace

TFTipoRegistro::TFTipoRegistro(TDM &dm, platform::IUserInteraction *ui, int workingYear, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_year(workingYear)
{
    setObjectName(QStringLiteral("FTipoRegistro"));
    setWindowTitle(QStringLiteral("Scelta CAUSALE"));
    auto *layout = new QVBoxLayout(this);
    DateEdit1 = new ui::DateEdit(this, m_ui);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    group(this, layout, " Data registrazione ", DateEdit1);
    DateEdit2 = new DocumentDateEdit(this, m_ui);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    group(this, layout, " Data documento ", DateEdit2);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(20);
    group(this, layout, " Numero documento ", Edit1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The protocol is only proposed by the dialog, never typed.
    ui::makeShownOnly(Edit2);
    group(this, layout, " Numero protocollo ", Edit2);
    auto *currency = new QWidget(this);
    auto *cl = new QHBoxLayout(currency);
    cl->setContentsMargins(0, 0, 0, 0);
    RBLire = new QRadioButton(QStringLiteral("Lire"), currency);
    RBLire->setObjectName(QStringLiteral("RBLire"));
    RBEuro = new QRadioButton(QStringLiteral("Euro"), currency);
    RBEuro->setObjectName(QStringLiteral("RBEuro"));
    cl->addWidget(RBLire);
    cl->addWidget(RBEuro);
    group(this, layout, " Valuta documento ", currency);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    QStringList entries;
    for (const Causals::Caption &c : Causals::FixedCaptions())
        entries << QString::fromUtf8(c.text);
    // The user's templates, listed by number among the fixed causals.
    {
        // The templates' table is opened only if it was closed, and closed again afterwards, so
        // its state is as before.
        engine::Table &t = *dm.TTutteCausali;
        const bool wasActive = t.isActive();
        try {
            if (!wasActive)
                t.open();
            for (t.first(); !t.eof(); t.next())
                entries << Causals::TemplateCaption(int(t.fieldByName(QStringLiteral("Causale")).asInteger()),
                                                    t.fieldByName(QStringLiteral("Descr")).asString());
            if (!wasActive)
                t.close();
        } catch (const engine::EngineError &) {
        }
    }
    entries.sort();
    ComboBox1->addItems(entries);
    // No causal is chosen at the start. The text-change signal is connected only after the list is
    // filled, so the list's filling proposes no protocol.
    ComboBox1->setCurrentIndex(-1);
    group(this, layout, " Causale documento ", ComboBox1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFTipoRegistro::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TFTipoRegistro::ComboBox1Change);
}

int TFTipoRegistro::CausalOf(const QString &text, int fallback)
{
    bool ok = false;
    // Reads the first two characters: "12 Something" gives 12, and a caption starting with letters
    // gives fallback.
    const int n = text.left(2).toInt(&ok);
    return ok ? n : fallback;
}

void TFTipoRegistro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A fixed document keeps the causal it was given; otherwise each showing starts with none.
    if (!FixedDocument)
        Causale = 0;
    DateEdit1->setDate(DataReg.isValid() ? DataReg : QDate::currentDate());
    // The currency follows the registration date: Euro from the euro date in TDM onward, Lire
    // before it.
    const bool euro = TDM::IsEuroDate(DateEdit1->date(), m_dm.EuroDate);
    RBEuro->setChecked(euro);
    RBLire->setChecked(!euro);
    for (QWidget *w : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(DateEdit2),
                       static_cast<QWidget *>(Edit1), static_cast<QWidget *>(RBLire), static_cast<QWidget *>(RBEuro)})
        w->setEnabled(!FixedDocument);
    if (!FixedDocument)
        ComboBox1->setFocus();
}

QDate TFTipoRegistro::documentDate() const
{
    return DateEdit2->date();
}

QString TFTipoRegistro::currency() const
{
    return RBEuro->isChecked() ? QStringLiteral("EUR") : QStringLiteral("LIT");
}

void TFTipoRegistro::ComboBox1Change()
{
    if (!m_dm.ProtocolloAutomatico)
        return;
    proposeProtocol(m_year);
}

void TFTipoRegistro::proposeProtocol(int year)
{
    // Fallback 100 falls outside 1 to 5, so a caption without a number clears the protocol.
    const int causale = CausalOf(ComboBox1->currentText(), 100);
    if (causale >= 1 && causale <= 5) {
        try {
            const int last = m_dm.registrations().lastProtocol(year, TDM::LibroIVAForCausale(causale));
            // The next number is padded to five digits, so last protocol 41 gives 00042.
            Edit2->setText(core::PadZeroLeft(QString::number(last + 1), 5));
        } catch (const BooksError &e) {
            Edit2->clear();
            if (m_ui)
                m_ui->showWarning(e.text());
        }
    } else {
        Edit2->clear();
    }
    // Remembers what was proposed and for which year, so that OK can tell an untouched proposal
    // from a typed protocol.
    m_proposed = Edit2->text();
    m_proposedFor = year;
}

void TFTipoRegistro::BitBtn1Click()
{
    // The dates typed are taken, or refused naming their field, before
    // anything is done with them: a refused one keeps the dialog open with
    // the keyboard in it.
    const std::optional<QDate> registration = DateEdit1->takenDate();
    if (!registration) {
        DateEdit1->setFocus();
        return;
    }
    if (!DateEdit2->takeTyped()) {
        DateEdit2->setFocus();
        return;
    }
    const QDate doc = documentDate();
    // A document is registered on its date or later, never before it was issued.
    if (doc.isValid() && *registration < doc) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("La data di registrazione (%1) è anteriore alla data del documento (%2): "
                                             "il documento si registra dalla sua data in poi.")
                                  .arg(registration->toString(QStringLiteral("dd/MM/yyyy")),
                                       doc.toString(QStringLiteral("dd/MM/yyyy"))));
        DateEdit1->setFocus();
        return;
    }
    DataReg = *registration;
    // With no document date, the registration date stands in for it.
    DataDoc = doc.isValid() ? doc : DataReg;
    // Causale is 0 when the chosen text carries no number.
    Causale = CausalOf(ComboBox1->currentText(), 0);
    // The protocol proposed is the next one of the register of the
    // registration's year: a December document registered in January takes
    // January's, not the working year's. One the person typed stays.
    if (m_dm.ProtocolloAutomatico && m_proposedFor != DataReg.year() && !m_proposed.isEmpty()
        && Edit2->text() == m_proposed)
        proposeProtocol(DataReg.year());
    // Any answer other than 0 refuses the date. Only for answer 2 is the journal's last final
    // print date added to the message, and only when that date is valid.
    if (const int printed = m_dm.CheckNumberingAfter(Causale, DataReg); printed != 0) {
        QString text = QStringLiteral("Impossibile effettuare la registrazione in questa data.");
        const QDate last = printed == 2 ? m_dm.LastJournalPrintDate(DataReg.year()) : QDate();
        if (last.isValid())
            text += QStringLiteral("\nIl giornale è stampato in definitivo fino al %1.").arg(last.toString(QStringLiteral("dd/MM/yyyy")));
        if (m_ui)
            m_ui->showWarning(text);
        // The dialog stays open so another date can be tried.
        return;
    }
    accept();
}

} // namespace accounting
