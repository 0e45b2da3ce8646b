/*
 * Edits one document-type record of Doc00 in a dialog opened from the chooser TFormTipi. Each show
 * requested by the program resets the option groups; for a stored type selected in the chooser it
 * also loads the record into the controls and snapshots them through typedFields into m_shown. OK
 * checks the counter-account where the chart applies, then save writes the record: every field for
 * a new type, and for a stored type only the fields that differ from the snapshot. save also
 * updates the chooser's list item and the open document's counter-account. IsNew must be set
 * before the dialog is shown.
 */
#include "documents/TFScTipi.h"

#include "core/ChartAccount.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/Util.h"
#include "documents/Host.h"
#include "documents/TFormTipi.h"
#include "engine/Table.h"
#include "shell/LookupDialog.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace documents {

namespace {

// Values of the option groups are kept as ids shifted by this much.
constexpr int Offset = 2;

int valueOf(const QButtonGroup *group)
{
    // With no button checked, checkedId is -1, which reads back as -3.
    return group->checkedId() - Offset;
}

void check(QButtonGroup *group, int value)
{
    // A value with no button leaves the group as it was.
    if (QAbstractButton *b = group->button(value + Offset))
        b->setChecked(true);
}

// Builds a titled box holding a row of radio buttons, with the group owned by the box. Each
// button's id is its value plus Offset, so -1 becomes 1.
QButtonGroup *radioGroup(QWidget *parent, QVBoxLayout *into, const QString &title,
                         const QList<std::pair<QString, int>> &entries, const char *name)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto *layout = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (const auto &[text, id] : entries) {
        auto *b = new QRadioButton(text, box);
        group->addButton(b, id + Offset); // ids stay positive: -1 means "none" to the group
        layout->addWidget(b);
    }
    into->addWidget(box);
    return group;
}

// Tells whether the file lies directly in the folder, comparing cleaned absolute paths without
// regard to case. C:/Prg/a.ico is in c:/prg/, whose trailing slash cleanPath drops; a file in a
// subfolder is not.
bool inFolder(const QString &file, const QString &folder)
{
    const QString a = QFileInfo(file).absolutePath();
    return QDir::cleanPath(a).toUpper() == QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toUpper();
}

// Strips a leading quote and, only then, a trailing one. "a b" becomes a b, while a text that only
// ends in a quote is kept as is.
QString withoutQuotes(QString text)
{
    if (text.startsWith(QLatin1Char('"'))) {
        text.remove(0, 1);
        if (text.endsWith(QLatin1Char('"')))
            text.chop(1);
    }
    return text;
}

} // namespace

TFScTipi::TFScTipi(Host &host, TFormTipi &chooser, QWidget *parent)
    : QDialog(parent ? parent : &chooser), m_host(host), m_chooser(chooser)
{
    setObjectName(QStringLiteral("FScTipi"));
    setWindowTitle(QStringLiteral("Scheda tipo documento"));
    auto *form = new QFormLayout;
    // Makes text edits with an optional maximum length (0 keeps Qt's default) and optional
    // upper-casing.
    const auto edit = [this](const char *name, int length, bool upper) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (length > 0)
            e->setMaxLength(length);
        if (upper)
            ui::makeUpperCase(e);
        return e;
    };
    // Puts a button after an edit in one row and hands the button back through b. With
    // auto-default off, focusing the button does not make it the default button.
    const auto withButton = [this](QLineEdit *e, QPushButton *&b, const char *name, const QString &text) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        row->addWidget(e, 1);
        row->addWidget(b);
        return row;
    };
    EditDoc = edit("EditDoc", 2, true);
    form->addRow(QStringLiteral("Identificativo documento"), EditDoc);
    EditCodNum = edit("EditCodNum", 6, true);
    // The counter is chosen with its lookup button rather than typed.
    ui::makeShownOnly(EditCodNum);
    form->addRow(QStringLiteral("Numeratore documento"), withButton(EditCodNum, BtnCodNum, "BtnCodNum", QStringLiteral("...")));
    EditDescr = edit("EditDescr", 30, false);
    form->addRow(QStringLiteral("Descrizione documento"), EditDescr);
    EditIcona = edit("EditIcona", 80, false);
    // The icon and module buttons stay local: withButton fills these pointers, and the connections
    // below use them.
    QPushButton *iconButton = nullptr;
    form->addRow(QStringLiteral("File icona"), withButton(EditIcona, iconButton, "BtnIcona", QStringLiteral("...")));
    EditModulo = edit("EditModulo", 254, false);
    QPushButton *moduleButton = nullptr;
    form->addRow(QStringLiteral("Modulo stampa"), withButton(EditModulo, moduleButton, "BtnModulo", QStringLiteral("...")));
    EditCausale = edit("EditCausale", 2, true);
    form->addRow(QStringLiteral("Causale magazzino"), withButton(EditCausale, BtnCausale, "BtnCausale", QStringLiteral("...")));
    EditCausTrasp = edit("EditCausTrasp", 40, true);
    form->addRow(QStringLiteral("Causale documento"), EditCausTrasp);
    ComboCausCont = new QComboBox(this);
    ComboCausCont->setObjectName(QStringLiteral("ComboCausCont"));
    // Each entry begins with a two-digit code. typedFields stores those two characters and
    // FormShow selects the entry that starts with the stored code; the blank first entry stands
    // for none.
    ComboCausCont->addItems({QString(), QStringLiteral("01) Fattura di VENDITA"), QStringLiteral("02) Corrispettivi"),
                             QStringLiteral("03) Fattura di ACQUISTO"), QStringLiteral("04) Nota di CREDITO"),
                             QStringLiteral("05) Nota di ADDEBITO")});
    form->addRow(QStringLiteral("Causale contabile"), ComboCausCont);
    EditCsp = edit("EditCsp", 25, true);
    form->addRow(QStringLiteral("Contropartita contabile"), withButton(EditCsp, BtnCsp, "BtnCsp", QStringLiteral("...")));
    ComboCommesse = new QComboBox(this);
    ComboCommesse->setObjectName(QStringLiteral("ComboCommesse"));
    // Editable, so a job kind outside the list can be typed, up to 20 characters.
    ComboCommesse->setEditable(true);
    ComboCommesse->addItems({QString(), QStringLiteral("Buono di lavoro"), QStringLiteral("Buono di rientro"),
                             QStringLiteral("Fattura"), QStringLiteral("DDT")});
    ComboCommesse->lineEdit()->setMaxLength(20);
    form->addRow(QStringLiteral("Commessa"), ComboCommesse);
    CheckFido = new QCheckBox(QStringLiteral("Controllo FIDO"), this);
    CheckFido->setObjectName(QStringLiteral("CheckFido"));
    form->addRow(QString(), CheckFido);

    auto *options = new QVBoxLayout;
    auto *pages = new QGroupBox(QStringLiteral(" Testata documento "), this);
    auto *pagesLayout = new QHBoxLayout(pages);
    const QStringList pageNames = {QStringLiteral("Cliente"), QStringLiteral("Pagamenti"),
                                   QStringLiteral("Destinazione e varie"), QStringLiteral("Trasporto"),
                                   QStringLiteral("Totali")};
    // One check box per header page; box i maps to bit i of TIPOTEST.
    for (int i = 0; i < 5; ++i) {
        Testata[i] = new QCheckBox(pageNames[i], pages);
        Testata[i]->setObjectName(QStringLiteral("Testata%1").arg(i + 1));
        pagesLayout->addWidget(Testata[i]);
    }
    options->addWidget(pages);
    // The numbers given are the stored values, which radioGroup shifts into button ids.
    GroupScadenze = radioGroup(this, options, QStringLiteral(" Importazione in prima nota "),
                               {{QStringLiteral("Nessuna"), 0}, {QStringLiteral("Positiva"), 1}, {QStringLiteral("Negativa"), -1}},
                               "GroupScadenze");
    GroupIva = radioGroup(this, options, QStringLiteral(" Calcolo IVA nel dettaglio "),
                          {{QStringLiteral("Non compresa"), 0}, {QStringLiteral("Compresa"), 1}}, "GroupIva");
    GroupTipo = radioGroup(this, options, QStringLiteral(" Tipo documento  "),
                           {{QStringLiteral("Vendita"), -1}, {QStringLiteral("Acquisto"), 1}, {QStringLiteral("Entrambi"), 0}},
                           "GroupTipo");
    GroupProgressiv = radioGroup(this, options, QStringLiteral(" Numerazione progressiva "),
                                 {{QStringLiteral("Sì"), 1}, {QStringLiteral("No"), 0}}, "GroupProgressiv");

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *columns = new QHBoxLayout;
    columns->addLayout(form, 3);
    columns->addLayout(options, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFScTipi::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnCausale, &QPushButton::clicked, this, &TFScTipi::CausaleLookup);
    connect(BtnCodNum, &QPushButton::clicked, this, &TFScTipi::NumeratoreLookup);
    connect(BtnCsp, &QPushButton::clicked, this, &TFScTipi::ContoLookup);
    // A chosen file is only written to the edit; any copying happens in save.
    connect(iconButton, &QPushButton::clicked, this, [this] {
        if (const auto file = m_host.chooseFile(QStringLiteral("File icona"), QStringLiteral("Icone (*.ico)")))
            EditIcona->setText(*file);
    });
    connect(moduleButton, &QPushButton::clicked, this, [this] {
        if (const auto file = m_host.chooseFile(
                QStringLiteral("Modulo stampa"),
                QStringLiteral("Modelli di stampa (*.rtm);;Librerie di stampa (*.dll *.so);;Tracciati di stampa (*.prn)")))
            EditModulo->setText(*file);
    });
}

void TFScTipi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Unlike the line editor, this runs on every show the program requests, so the same dialog can
    // show one card after another.
    if (!event->spontaneous())
        FormShow();
}

void TFScTipi::FormShow()
{
    // A new type's counter is built from the year and the code in save, so the field and its
    // lookup are disabled.
    EditCodNum->setEnabled(!IsNew);
    BtnCodNum->setEnabled(!IsNew);
    // A new card: the first entry of each group, no page, every text empty.
    check(GroupScadenze, 0);
    check(GroupIva, 0);
    check(GroupTipo, -1);
    check(GroupProgressiv, 1);
    // A new type returns here with m_shown left as it was. save writes every field of a new type
    // and does not consult the snapshot.
    if (IsNew) {
        EditDoc->setEnabled(true);
        EditDoc->setFocus();
        return;
    }
    const std::optional<DocumentType> selected = m_chooser.Selected();
    // Nothing is loaded when the chooser has no selection.
    if (!selected)
        return;
    withStoredDocumentType(m_host, selected->code, [&](engine::Table &doc) {
        const auto s = [&](const char *f) { return doc.fieldByName(QLatin1String(f)).asString(); };
        EditDoc->setText(s("DOC"));
        EditCodNum->setText(s("CODNUM"));
        EditDescr->setText(s("DESCRIZION"));
        EditIcona->setText(s("ICONA"));
        EditModulo->setText(s("DLLSTAMPA"));
        EditCausale->setText(s("CAUSALE"));
        EditCausTrasp->setText(s("CAUS_TRASP"));
        const QString causCont = s("CAUS_CONT").trimmed();
        ComboCausCont->setCurrentIndex(0);
        // The last entry whose text starts with the stored code is selected. The blank entry stays
        // selected when the code is empty or matches no entry.
        for (int i = 1; i < ComboCausCont->count(); ++i)
            if (!causCont.isEmpty() && ComboCausCont->itemText(i).startsWith(causCont))
                ComboCausCont->setCurrentIndex(i);
        EditCsp->setText(s("CSP"));
        ComboCommesse->setEditText(s("COMMESSE"));
        CheckFido->setChecked(doc.fieldByName(QStringLiteral("CHECKFIDO")).asBoolean());
        const int tipotest = int(doc.fieldByName(QStringLiteral("TIPOTEST")).asInteger());
        // TIPOTEST 5 sets bits 0 and 2, checking Cliente and Destinazione e varie.
        for (int i = 0; i < 5; ++i)
            Testata[i]->setChecked(tipotest & (1 << i));
        const int scad = s("SCADENZE").trimmed().toInt();
        // Only the sign of SCADENZE and of TIPO counts: 3 selects Positiva and -2 Negativa, and
        // for TIPO a negative value selects Vendita.
        check(GroupScadenze, scad > 0 ? 1 : scad < 0 ? -1 : 0);
        check(GroupIva, doc.fieldByName(QStringLiteral("IVA")).asBoolean() ? 1 : 0);
        const int kind = int(doc.fieldByName(QStringLiteral("TIPO")).asInteger());
        check(GroupTipo, kind > 0 ? 1 : kind < 0 ? -1 : 0);
        check(GroupProgressiv, doc.fieldByName(QStringLiteral("PROGRESSIV")).asBoolean() ? 1 : 0);
    });
    // The snapshot is taken after loading, so it holds what the controls show, in the same form
    // typedFields gives on save.
    m_shown = typedFields();
    // The code of a stored type is not edited here.
    EditDoc->setEnabled(false);
    EditCodNum->setFocus();
}

void TFScTipi::BitBtn1Click()
{
    // The counter-account the type's lines take: an account of the chart, in its form.
    if (m_host.dati().IsSemprulo()) {
        const std::optional<QString> account = core::ChartAccount::For(m_host.dati().database(), EditCsp->text());
        if (!account) {
            m_host.ui()->showWarning(
                core::ChartAccount::Refusal(m_host.dati().database(), QStringLiteral("Contropartita contabile"), EditCsp->text()));
            EditCsp->setFocus();
            EditCsp->selectAll();
            return;
        }
        EditCsp->setText(*account);
    }
    save();
    accept();
}

// Collects the record's fields as the controls hold them, keyed by field name. The page boxes are
// packed into TIPOTEST bits and SCADENZE is a number in text. CAUS_CONT is the entry's first two
// characters, so "04) Nota di CREDITO" gives "04". IVA is true for Compresa and PROGRESSIV for Sì.
QMap<QString, QVariant> TFScTipi::typedFields() const
{
    int tipotest = 0;
    for (int i = 0; i < 5; ++i)
        if (Testata[i]->isChecked())
            tipotest |= 1 << i;
    return {
        {QStringLiteral("CODNUM"), EditCodNum->text()},
        {QStringLiteral("DESCRIZION"), EditDescr->text()},
        {QStringLiteral("ICONA"), EditIcona->text()},
        {QStringLiteral("TIPOTEST"), tipotest},
        {QStringLiteral("DLLSTAMPA"), EditModulo->text()},
        {QStringLiteral("SCADENZE"), QString::number(valueOf(GroupScadenze))},
        {QStringLiteral("CAUSALE"), EditCausale->text()},
        {QStringLiteral("CAUS_TRASP"), EditCausTrasp->text()},
        {QStringLiteral("CAUS_CONT"), ComboCausCont->currentText().left(2)},
        {QStringLiteral("CSP"), EditCsp->text()},
        {QStringLiteral("COMMESSE"), ComboCommesse->currentText()},
        {QStringLiteral("CHECKFIDO"), CheckFido->isChecked()},
        {QStringLiteral("IVA"), valueOf(GroupIva) == 1},
        {QStringLiteral("TIPO"), valueOf(GroupTipo)},
        {QStringLiteral("PROGRESSIV"), valueOf(GroupProgressiv) == 1},
    };
}

void TFScTipi::save()
{
    engine::Table &doc = *m_host.dati().Doc00;
    const QString code = EditDoc->text().trimmed();
    const QString programFolder = m_host.main.session().DirPrg();
    bool saved = false;
    ui::runUserAction(m_host.ui(), [&] {
        // Doc00 is opened here only when it was closed, and the guard below closes it again.
        const bool wasOpen = doc.isActive();
        if (!wasOpen)
            doc.open();
        // On every way out of the action, an early return or an abort included, an unposted edit
        // is cancelled and a table opened here is closed. After a post the table is no longer
        // editing, so nothing is cancelled.
        struct Close {
            engine::Table &t;
            bool close;
            ~Close()
            {
                if (t.isEditing())
                    t.cancel();
                if (close)
                    t.close();
            }
        } closer{doc, !wasOpen};
        // Records are found by type code on the DOC index.
        doc.setIndexName(QStringLiteral("DOC"));
        if (IsNew) {
            // A blank code, or one already stored, refuses the new type.
            if (code.isEmpty() || doc.findKey({code})) {
                m_host.ui()->showWarning(QStringLiteral("Indentificatore documento già presente."));
                return;
            }
            doc.append();
        } else {
            const std::optional<DocumentType> selected = m_chooser.Selected();
            // The selected type must still be stored for it to be edited.
            if (!selected || !doc.findKey({selected->code})) {
                m_host.ui()->showWarning(QStringLiteral("Indentificatore documento non presente."));
                return;
            }
            doc.edit();
        }
        // A new type takes every field; a stored one only those the person
        // changed, so what another wrote meanwhile in the others stays.
        const QMap<QString, QVariant> typed = typedFields();
        // Writes a field of a new type always, and a field of a stored type only when its typed
        // value differs from the snapshot.
        const auto set = [&](const char *f, const QVariant &v) {
            const QString field = QLatin1String(f);
            if (IsNew || typed.value(field) != m_shown.value(field))
                doc.fieldByName(field).setValue(v);
        };
        if (IsNew) {
            doc.fieldByName(QStringLiteral("DOC")).setValue(code);
            // The working year is padded with leading zeros to four characters and its last four
            // are kept, then the code is appended. Year 24 with code FT gives 0024FT, and year
            // 2024 gives 2024FT.
            const QString year = m_host.main.GetWorkingYear().trimmed().rightJustified(4, QLatin1Char('0')).right(4);
            doc.fieldByName(QStringLiteral("CODNUM")).setValue(QString(year + code));
            doc.fieldByName(QStringLiteral("IMPORTAZIO")).setValue(true);
        } else {
            set("CODNUM", typed.value(QStringLiteral("CODNUM")));
        }
        set("DESCRIZION", typed.value(QStringLiteral("DESCRIZION")));
        // The icon and the print module live in the program folder.
        QString icon = EditIcona->text().trimmed();
        // An absolute icon path outside the program folder is copied into it. Any absolute path is
        // then stored as the bare file name; a relative one is stored as typed.
        if (!icon.isEmpty() && QFileInfo(icon).isAbsolute()) {
            if (!inFolder(icon, programFolder))
                core::CopyFileOver(icon, core::JoinPath(programFolder, QFileInfo(icon).fileName()));
            icon = QFileInfo(icon).fileName();
        }
        set("ICONA", icon);
        set("TIPOTEST", typed.value(QStringLiteral("TIPOTEST")));
        QString module = withoutQuotes(EditModulo->text().trimmed());
        // The print-module path loses its quotes. It is cut to the file name only when it lies in
        // the program folder, and it is never copied.
        if (!module.isEmpty() && QFileInfo(module).isAbsolute() && inFolder(module, programFolder))
            module = QFileInfo(module).fileName();
        set("DLLSTAMPA", module);
        for (const char *f : {"SCADENZE", "CAUSALE", "CAUS_TRASP", "CAUS_CONT", "CSP", "COMMESSE", "CHECKFIDO", "IVA",
                              "TIPO", "PROGRESSIV"})
            set(f, typed.value(QLatin1String(f)));
        doc.post();
        saved = true;
        // For a new type the chooser's list gets a new item; for a stored type its selected item
        // is refreshed, with column 0 set to the description. Both carry the stored icon name.
        if (IsNew) {
            auto *item = new QTreeWidgetItem(m_chooser.ListView1);
            m_chooser.setItem(item, code, EditDescr->text(), EditCausale->text(), valueOf(GroupTipo),
                              valueOf(GroupIva) == 1, icon);
        } else if (QTreeWidgetItem *item = m_chooser.ListView1->selectedItems().value(0)) {
            m_chooser.setItem(item, code, EditDescr->text(), EditCausale->text(), valueOf(GroupTipo),
                              valueOf(GroupIva) == 1, icon);
            item->setText(0, EditDescr->text());
        }
    });
    // A changed default counter-account of the open document's type takes effect.
    core::DocumentSession &session = m_host.session();
    // Runs after the action whatever its outcome; an NrInt below 0 leaves the session as it is.
    if (session.NrInt() >= 0)
        session.SetControPartita(m_host.dati().GetDocCSP(session.TipoDoc(), session.CliDoc()));
    Q_UNUSED(saved)
}

// Picks a warehouse reason code from Causali, starting on the typed code; the first result value
// fills the edit.
void TFScTipi::CausaleLookup()
{
    shell::Lookup l;
    l.caption = QStringLiteral("Lista causali di magazzino");
    l.table = m_host.dati().Causali;
    l.keyIndex = QStringLiteral("CODICE");
    l.keyField = QStringLiteral("CODICE");
    l.keyValue = EditCausale->text();
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")};
    l.titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione")};
    l.results = {QStringLiteral("CODICE")};
    l.selectPopup = false;
    if (const auto values = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati()))
        EditCausale->setText(values->value(0).toString());
}

// Picks a document counter from Num00, showing its number and suffix, starting on the current
// code; the first result value fills the edit.
void TFScTipi::NumeratoreLookup()
{
    shell::Lookup l;
    l.caption = QStringLiteral("Lista numeratori documento");
    l.table = m_host.dati().Num00;
    l.keyIndex = QStringLiteral("CODNUM");
    l.keyField = QStringLiteral("CODNUM");
    l.keyValue = EditCodNum->text();
    l.columns = {QStringLiteral("CODNUM"), QStringLiteral("NUM"), QStringLiteral("SUFFISSO")};
    l.titles = {QStringLiteral("Codice"), QStringLiteral("Numero"), QStringLiteral("Suffisso")};
    l.results = {QStringLiteral("CODNUM")};
    l.selectPopup = false;
    if (const auto values = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati()))
        EditCodNum->setText(values->value(0).toString());
}

void TFScTipi::ContoLookup()
{
    // Needs IsSemprulo and the host's picker. The chosen account replaces the text, which
    // BitBtn1Click still checks against the chart on OK.
    if (!m_host.dati().IsSemprulo() || !m_host.pickAccount)
        return;
    if (const std::optional<QString> account = m_host.pickAccount(EditCsp->text(), this)) {
        EditCsp->setText(*account);
        EditCsp->setFocus();
    }
}

} // namespace documents
