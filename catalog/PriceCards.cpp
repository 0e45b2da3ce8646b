/*
 * Builds three record cards on MasterCard (promotions, extra discounts and mark-ups, VAT codes),
 * each declared as a list of caption, field name and kind, plus a dialog that edits the connection
 * association file as plain text. Each time a card is shown by the program, its drop-down choices
 * are read fresh from the TipoListini and Fornitori tables through columnValues, which walks a
 * table without leaving it moved or opened. The VAT card enables its grouping checkbox only while
 * the typed rate reads as zero. The association dialog loads the file's text in the file's own
 * encoding when shown, and on OK writes it back as UTF-8 and reloads the IniFile the host holds.
 */
#include "catalog/PriceCards.h"

#include "catalog/CatalogHost.h"
#include "core/Dati.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "platform/Windows1252.h"
#include "ui/DBCheckBox.h"
#include "ui/DBComboBox.h"
#include "ui/DBEdit.h"
#include "ui/DBSupport.h"
#include "ui/FormUtil.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace catalog {

namespace {

// Every value of a field of a table, first row to last; the table is left
// open or closed as it was found.
QStringList columnValues(engine::Table &table, const QString &field, platform::IUserInteraction *ui)
{
    // The values are gathered inside the user action, so a failure while reading is handled there
    // rather than thrown to the card.
    QStringList values;
    ui::runUserAction(ui, [&] {
        // The open state found here decides two things: whether the table is opened and closed
        // again, and whether its row is returned to afterwards.
        const bool wasOpen = table.isActive();
        if (!wasOpen)
            table.open();
        // The bookmark is taken before the loop moves the cursor, so that an open table can go
        // back to the row the user was on.
        const engine::Bookmark mark = table.bookmark();
        // Bound controls stop following the cursor, so the walk does not repaint every row it
        // passes.
        table.disableControls();
        try {
            for (table.first(); !table.eof(); table.next())
                values << table.fieldByName(field).asString().trimmed();
        } catch (...) {
            // On an exception the controls are re-enabled before the exception is rethrown, so the
            // bound widgets do not stay frozen.
            table.enableControls();
            throw;
        }
        // The table returns to the bookmarked row only if it was already open and that row still
        // exists; a table opened here is simply closed.
        if (wasOpen && table.bookmarkValid(mark))
            table.gotoBookmark(mark);
        table.enableControls();
        if (!wasOpen)
            table.close();
    });
    return values;
}

} // namespace

// Descriptions are trimmed and kept in table order, with duplicates kept; for example, Fornitori
// rows "A " and "B" give MAGAZZINO, A, B.
QStringList SupplierListChoices(core::TDati &dati)
{
    return QStringList{QStringLiteral("MAGAZZINO")} + columnValues(*dati.Fornitori, QStringLiteral("DESCRIZION"), dati.ui());
}

// ---- Promotions ---------------------------------------------------------------------

TFScPromo00::TFScPromo00(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->Promo00, QStringLiteral("FScPromo00"), QStringLiteral("Scheda promozioni"), parent)
{
    // Each entry gives the caption, the table field and the edit kind; a FixedList entry also
    // carries its only allowed items, here LIT and EUR.
    addFields({
        {QStringLiteral("Listino"), QStringLiteral("TIPOLIST"), FieldKind::Choice},
        {QStringLiteral("Fornitore"), QStringLiteral("LISTINO"), FieldKind::Choice},
        {QStringLiteral("Codice prodotto"), QStringLiteral("CODF"), FieldKind::Upper},
        {QStringLiteral("Valuta"), QStringLiteral("VALUTA"), FieldKind::FixedList,
         {QStringLiteral("LIT"), QStringLiteral("EUR")}},
        {QStringLiteral("N. pezzi"), QStringLiteral("NPEZZI"), FieldKind::Text},
        {QStringLiteral("Q.tà promo"), QStringLiteral("QTA"), FieldKind::Decimal},
        {QStringLiteral("Prezzo Q.tà"), QStringLiteral("PREZZOQTA"), FieldKind::Decimal},
        {QStringLiteral("% Sc. Q.tà"), QStringLiteral("SCONTOQTA"), FieldKind::Decimal},
        {QStringLiteral("Valido da..."), QStringLiteral("DATAINI"), FieldKind::Date},
        {QStringLiteral("... fino a"), QStringLiteral("DATAFINE"), FieldKind::Date},
    });
}

void TFScPromo00::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for example a restore from minimised, and
    // they skip the reload; only a show the program asks for reads the tables again.
    if (!event->spontaneous()) {
        core::TDati &dati = *host().dati;
        // An empty item comes first, so a promotion can be left without a price list type; the
        // other items are the LISTINO values of TipoListini.
        control<ui::DBComboBox>(QStringLiteral("TIPOLIST"))
            ->setItems(QStringList{QString()} + columnValues(*dati.TipoListini, QStringLiteral("LISTINO"), host().ui));
        control<ui::DBComboBox>(QStringLiteral("LISTINO"))->setItems(SupplierListChoices(dati));
    }
    // The items are already in place when the base card runs its own show handling.
    MasterCard::showEvent(event);
}

// ---- Extra discounts and mark-ups ------------------------------------------------------

TFScScoRic::TFScScoRic(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->ScoRic, QStringLiteral("FScScoRic"), QStringLiteral("Scheda sconto / ricarico"), parent)
{
    addFields({
        {QStringLiteral("Listino"), QStringLiteral("LISTINO"), FieldKind::Choice},
        {QStringLiteral("Sigla fornitore"), QStringLiteral("SIGLA"), FieldKind::Upper},
        {QStringLiteral("Famiglia"), QStringLiteral("FAMIGLIA"), FieldKind::Upper},
        {QStringLiteral("% Sc. 1"), QStringLiteral("SCONTO1"), FieldKind::Decimal},
        {QStringLiteral("% Sc. 2"), QStringLiteral("SCONTO2"), FieldKind::Decimal},
        {QStringLiteral("% Sc. 3"), QStringLiteral("SCONTO3"), FieldKind::Decimal},
        {QStringLiteral("% Ricarico"), QStringLiteral("RICARICO"), FieldKind::Decimal},
        {QStringLiteral("Valido fino a ..."), QStringLiteral("DATA"), FieldKind::Date},
    });
}

void TFScScoRic::showEvent(QShowEvent *event)
{
    // This works like the promotion card's refresh: the supplier price lists are read again only
    // on a show the program asks for.
    if (!event->spontaneous())
        control<ui::DBComboBox>(QStringLiteral("LISTINO"))->setItems(SupplierListChoices(*host().dati));
    MasterCard::showEvent(event);
}

// ---- VAT codes ------------------------------------------------------------------------

TFScCodIva::TFScCodIva(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->T_IVA, QStringLiteral("FScCodIva"), QStringLiteral("Scheda Codice Iva"), parent)
{
    addFields({
        {QStringLiteral("Codice"), QStringLiteral("CODICEIVA"), FieldKind::Upper},
        {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZION"), FieldKind::Upper},
        {QStringLiteral("Descrizione breve"), QStringLiteral("DESCBREVE"), FieldKind::Upper},
        {QStringLiteral("% IVA"), QStringLiteral("IVA"), FieldKind::Decimal},
        {QStringLiteral("% Non ded."), QStringLiteral("DEDUZIONE"), FieldKind::Decimal},
        {QStringLiteral("Accorpamento F.C.I. in dichiarazione"), QStringLiteral("ACCORPA"), FieldKind::Check},
    });
    // Every change of the rate text, typed or loaded, re-evaluates the grouping checkbox.
    connect(control<QLineEdit>(QStringLiteral("IVA")), &QLineEdit::textChanged, this, &TFScCodIva::DBEdit9Change);
}

void TFScCodIva::DBEdit9Change()
{
    // The grouping flag belongs to codes whose rate is 0.
    const QLineEdit *rateEdit = control<QLineEdit>(QStringLiteral("IVA"));
    QWidget *grouping = control(QStringLiteral("ACCORPA"));
    // If either control is missing, nothing changes.
    if (!rateEdit || !grouping)
        return;
    const QString text = rateEdit->text().trimmed();
    // An empty rate counts as 0, and text that cannot be read gives no value. So "" and "0" enable
    // the flag, while "4" and "abc" both disable it.
    const std::optional<double> rate = text.isEmpty() ? 0.0 : platform::ReadTypedNumber(text);
    grouping->setEnabled(rate && *rate == 0);
}

void TFScCodIva::showEvent(QShowEvent *event)
{
    // The check runs after the base show handling, on every show including spontaneous ones, so
    // the flag matches the rate the card ends up displaying.
    MasterCard::showEvent(event);
    DBEdit9Change();
}

// ---- Connection associations ------------------------------------------------------------

TfrmAssociazioni::TfrmAssociazioni(const CatalogHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("frmAssociazioni"));
    setWindowTitle(QStringLiteral("Associazioni per le connessioni"));
    MAssociazioni = new QPlainTextEdit(this);
    MAssociazioni->setObjectName(QStringLiteral("MAssociazioni"));
    // With no wrapping and both scroll bars always on, each line of the file stays one visible
    // line.
    MAssociazioni->setLineWrapMode(QPlainTextEdit::NoWrap);
    MAssociazioni->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MAssociazioni->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Annulla"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmAssociazioni::btnOkClick);
    // Annulla closes the dialog without writing anything.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    // The stretch factor 1 gives all extra height to the text area, not to the button row.
    layout->addWidget(MAssociazioni, 1);
    layout->addLayout(buttons);
    resize(520, 420);
}

void TfrmAssociazioni::showEvent(QShowEvent *event)
{
    // The base handling runs first; the file is loaded only on a show the program asks for, so a
    // restore from minimised keeps any unsaved edits.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmAssociazioni::FormShow()
{
    // The height is fitted before the check below, so the dialog is sized even when no file is
    // held.
    ui::FitFormHeight(this);
    // With no association file held, the text area stays empty.
    if (!m_host.assArt)
        return;
    const QByteArray bytes = m_host.assArt->toByteArray();
    // The bytes are decoded as Windows-1252 when the IniFile reports that encoding, and as UTF-8
    // in every other case.
    const QString text = m_host.assArt->encoding() == platform::IniFile::Encoding::Windows1252
                           ? platform::Windows1252::decode(bytes)
                           : QString::fromUtf8(bytes);
    MAssociazioni->setPlainText(text);
}

void TfrmAssociazioni::btnOkClick()
{
    // With no file held, OK behaves like Annulla.
    if (!m_host.assArt) {
        reject();
        return;
    }
    // The text replaces the file and what the program holds of it, as it is.
    const QString path = m_host.assArt->path();
    QSaveFile file(path);
    QString text = MAssociazioni->toPlainText();
    // A final newline is added to non-empty text only; empty text is written as an empty file.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves the old file in place. The text is written as UTF-8 whatever
    // encoding it was read in, and on failure the dialog stays open with the edits.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        // The warning is shown only when the host has a user interface.
        if (m_host.ui)
            m_host.ui->showWarning(QStringLiteral("Impossibile salvare il file %1.").arg(path));
        return;
    }
    *m_host.assArt = platform::IniFile(path);
    // The dialog is accepted only after a successful commit.
    accept();
}

} // namespace catalog
