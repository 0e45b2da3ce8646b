/*
 * Drives the report wizard dialog. build lays out three stacked pages (filters, sort, report) with
 * Back/Next buttons, and loadFields fills the field lists from the alias map or from the data's
 * own fields. The filter and sort pages collect Condition and SortTerm entries. In table mode
 * RunQuery turns them into a parameterised SELECT on m_query; in dataset mode the given dataset is
 * used as it is. Each report action calls prepareData, CurrentLayout picks the stored template or
 * a plain list, and buildModel runs that layout over Data() to give the page model that preview,
 * print, designer and mail use.
 */
#include "reports/TFWizReport.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "reports/ListLayout.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPainter.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFMapReport.h"
#include "reports/TFPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// The single warning RunQuery shows for every failure: an unknown field, a value that does not fit
// the field's type, an unknown operator, or a query that does not open.
const QString BadParameter = QStringLiteral("Qualche parametro impostato non è corretto.");

// autoDefault is off so that a button does not become the dialog's default when it gets focus, and
// pressing Enter in an edit field does not click it.
QPushButton *wizardButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A value as the user typed it, turned into the field's type; none when it
// does not fit (a text value may keep the quotes the old form asked for).
std::optional<QVariant> typedValue(const QString &typed, engine::FieldType type)
{
    // Quotes are stripped only when the value has at least two characters and starts and ends with
    // the same quote: 'Rossi' gives Rossi, but a lone ' or 'Rossi" stays as typed.
    QString v = typed.trimmed();
    if (v.size() >= 2 && (v.startsWith(u'\'') || v.startsWith(u'"')) && v.endsWith(v[0]))
        v = v.mid(1, v.size() - 2);
    // Every numeric field type gets a double value, so 12 typed for an Integer field is bound as a
    // double; text that ReadTypedNumber rejects makes the condition invalid.
    switch (type) {
    case engine::FieldType::SmallInt:
    case engine::FieldType::Integer:
    case engine::FieldType::AutoInc:
    case engine::FieldType::Numeric:
    case engine::FieldType::Float: {
        const std::optional<double> d = platform::ReadTypedNumber(v);
        if (!d)
            return std::nullopt;
        return QVariant(*d);
    }
    case engine::FieldType::Date: {
        // The formats are tried in order and the first valid date wins, so 03/04 with a four-digit
        // year reads as day 3, month 4. The month-first form is reached only when the day-first
        // forms fail, as with 12/31 and a year.
        for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "MM/dd/yyyy"}) {
            const QDate d = QDate::fromString(v, QLatin1String(f));
            if (d.isValid())
                return QVariant(d);
        }
        return std::nullopt;
    }
    case engine::FieldType::Boolean: {
        // The comparison is on the upper-cased text, so si, Si and SI all give true. Any word
        // outside the two sets fails the condition.
        const QString u = v.toUpper();
        if (u == QLatin1String("S") || u == QLatin1String("SI") || u == QLatin1String("TRUE") || u == QLatin1String("1"))
            return QVariant(true);
        if (u == QLatin1String("N") || u == QLatin1String("NO") || u == QLatin1String("FALSE") || u == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    // Every other type, text included, keeps the trimmed, unquoted text, so it never fails here.
    // RunQuery treats an empty text specially for = and <>.
    default:
        return QVariant(v);
    }
}

} // namespace

// Builds the display form from the raw typed value: field RAGSOC, op Like and value 'A%' give
// (RAGSOC Like 'A%'). RunQuery does not use this text.
QString TFWizReport::Condition::text() const
{
    return u'(' + field + u' ' + op + u' ' + value + u')';
}

// Table mode. The Query is made from *m_ctx.db before build and loadFields, so db must be set. The
// wizard opens on the filter page.
TFWizReport::TFWizReport(WizardContext context, const QString &tableName, const QString &reportName)
    : QDialog(context.parent), m_ctx(std::move(context)), m_table(tableName), m_reportName(reportName)
{
    // The alias map is found by the table's name inside the data folder.
    m_mapPath = FieldAliasMap::pathFor(m_ctx.dataFolder, tableName);
    m_query = std::make_unique<engine::Query>(*m_ctx.db);
    build();
    loadFields();
    GoToPage(0);
}

// Dataset mode. No query is made, so m_query stays null and Data() returns the given dataset. The
// wizard opens on the report page with both navigation buttons off, and GoToPage leaves them off
// because m_dataset is set.
TFWizReport::TFWizReport(WizardContext context, engine::Dataset &dataset, const QString &mapName,
                         const QString &reportName)
    : QDialog(context.parent), m_ctx(std::move(context)), m_reportName(reportName), m_dataset(&dataset)
{
    m_mapPath = FieldAliasMap::pathFor(m_ctx.dataFolder, mapName);
    build();
    loadFields();
    GoToPage(2);
    Indietro->setEnabled(false);
    Avanti->setEnabled(false);
}

TFWizReport::~TFWizReport()
{
    // Only table mode has a query to close here.
    if (m_query)
        m_query->close();
}

// Pages are added in a fixed order, index 0 filters, 1 sort and 2 report, and GoToPage and
// CurrentPage rely on it. Every widget is owned by its Qt parent.
void TFWizReport::build()
{
    setObjectName(QStringLiteral("TFWizReport"));
    setWindowTitle(QStringLiteral("Wizard creazione report ") + m_reportName);
    Pages = new QStackedWidget(this);

    // Filters.
    auto *filters = new QWidget(Pages);
    auto *fl = new QGridLayout(filters);
    auto *title1 = new QLabel(QStringLiteral("Impostazione filtri"), filters);
    title1->setStyleSheet(QStringLiteral("font-weight: bold"));
    fl->addWidget(title1, 0, 0, 1, 4);
    ComboBox1 = new QComboBox(filters);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(filters);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // These operator texts must match the list RunQuery checks against; an operator missing there
    // makes the query fail.
    ComboBox2->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
                         QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("Like")});
    Edit1 = new QLineEdit(filters);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    fl->addWidget(new QLabel(QStringLiteral("Campo"), filters), 1, 0);
    fl->addWidget(new QLabel(QStringLiteral("Segno di valutazione"), filters), 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("Valore"), filters), 1, 2);
    fl->addWidget(ComboBox1, 2, 0);
    fl->addWidget(ComboBox2, 2, 1);
    fl->addWidget(Edit1, 2, 2);
    auto *criteria = new QGroupBox(QStringLiteral(" Criteri "), filters);
    RadioAnd = new QRadioButton(QStringLiteral("And"), criteria);
    RadioAnd->setObjectName(QStringLiteral("RadioAnd"));
    RadioOr = new QRadioButton(QStringLiteral("Or"), criteria);
    RadioOr->setObjectName(QStringLiteral("RadioOr"));
    // And is the default, so a new condition joins the earlier ones with AND unless Or is checked
    // when it is added.
    RadioAnd->setChecked(true);
    auto *cl = new QHBoxLayout(criteria);
    cl->addWidget(RadioAnd);
    cl->addWidget(RadioOr);
    fl->addWidget(criteria, 2, 3);
    AddCondition = wizardButton(filters, "AddCondition", QStringLiteral("Aggiungi"));
    DeleteCondition = wizardButton(filters, "DeleteCondition", QStringLiteral("Cancella"));
    fl->addWidget(AddCondition, 3, 0);
    fl->addWidget(DeleteCondition, 3, 1);
    ListBox1 = new QListWidget(filters);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    fl->addWidget(ListBox1, 4, 0, 1, 4);
    Pages->addWidget(filters);

    // Sort.
    auto *sort = new QWidget(Pages);
    auto *sl = new QGridLayout(sort);
    auto *title2 = new QLabel(QStringLiteral("Impostazione ordinamento"), sort);
    title2->setStyleSheet(QStringLiteral("font-weight: bold"));
    sl->addWidget(title2, 0, 0, 1, 3);
    ComboBox3 = new QComboBox(sort);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    sl->addWidget(new QLabel(QStringLiteral("Campo"), sort), 1, 0);
    sl->addWidget(ComboBox3, 2, 0);
    auto *order = new QGroupBox(QStringLiteral(" Ordinamento "), sort);
    RadioAsc = new QRadioButton(QStringLiteral("Ascendente"), order);
    RadioAsc->setObjectName(QStringLiteral("RadioAsc"));
    RadioDesc = new QRadioButton(QStringLiteral("Discendente"), order);
    RadioDesc->setObjectName(QStringLiteral("RadioDesc"));
    RadioAsc->setChecked(true);
    auto *ol = new QHBoxLayout(order);
    ol->addWidget(RadioAsc);
    ol->addWidget(RadioDesc);
    sl->addWidget(order, 2, 1);
    AddSort = wizardButton(sort, "AddSort", QStringLiteral("Aggiungi"));
    DeleteSort = wizardButton(sort, "DeleteSort", QStringLiteral("Cancella"));
    sl->addWidget(AddSort, 3, 0);
    sl->addWidget(DeleteSort, 3, 1);
    ListBox2 = new QListWidget(sort);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    sl->addWidget(ListBox2, 4, 0, 1, 3);
    Pages->addWidget(sort);

    // Report.
    auto *report = new QWidget(Pages);
    auto *rl = new QGridLayout(report);
    rl->addWidget(new QLabel(QStringLiteral("File del report"), report), 0, 0, 1, 3);
    Edit2 = new QLineEdit(report);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    BrowseTemplate = wizardButton(report, "BrowseTemplate", QStringLiteral("..."));
    rl->addWidget(Edit2, 1, 0, 1, 2);
    rl->addWidget(BrowseTemplate, 1, 2);
    ModificaReport = wizardButton(report, "ModificaReport", QStringLiteral("Modifica report"));
    Anteprima = wizardButton(report, "Anteprima", QStringLiteral("Anteprima"));
    Stampa = wizardButton(report, "Stampa", QStringLiteral("Stampa"));
    MapCampi = wizardButton(report, "MapCampi", QStringLiteral("Map Campi"));
    EMail = wizardButton(report, "EMail", QStringLiteral("E-Mail"));
    rl->addWidget(Anteprima, 2, 0);
    rl->addWidget(Stampa, 2, 1);
    rl->addWidget(EMail, 2, 2);
    rl->addWidget(ModificaReport, 3, 0);
    rl->addWidget(MapCampi, 3, 1);
    rl->setRowStretch(4, 1);
    // E-Mail is enabled only when the context gives a mail callback; EMailClick checks the
    // callback again.
    EMail->setEnabled(bool(m_ctx.mail));
    Pages->addWidget(report);

    Indietro = wizardButton(this, "Indietro", QStringLiteral("< &Indietro"));
    Avanti = wizardButton(this, "Avanti", QStringLiteral("A&vanti >"));
    Fine = wizardButton(this, "Fine", QStringLiteral("&Fine"));
    auto *nav = new QHBoxLayout;
    nav->addStretch();
    nav->addWidget(Indietro);
    nav->addWidget(Avanti);
    nav->addWidget(Fine);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(nav);
    resize(560, 380);

    // Back and Next move by one page; GoToPage clamps the index to 0..2.
    connect(Indietro, &QPushButton::clicked, this, [this] { GoToPage(CurrentPage() - 1); });
    connect(Avanti, &QPushButton::clicked, this, [this] { GoToPage(CurrentPage() + 1); });
    connect(Fine, &QPushButton::clicked, this, &QDialog::accept);
    connect(AddCondition, &QPushButton::clicked, this, &TFWizReport::AddConditionClick);
    connect(DeleteCondition, &QPushButton::clicked, this, &TFWizReport::DeleteConditionClick);
    connect(AddSort, &QPushButton::clicked, this, &TFWizReport::AddSortClick);
    connect(DeleteSort, &QPushButton::clicked, this, &TFWizReport::DeleteSortClick);
    connect(Anteprima, &QPushButton::clicked, this, &TFWizReport::AnteprimaClick);
    connect(Stampa, &QPushButton::clicked, this, &TFWizReport::StampaClick);
    connect(ModificaReport, &QPushButton::clicked, this, &TFWizReport::ModificaReportClick);
    connect(MapCampi, &QPushButton::clicked, this, &TFWizReport::MapCampiClick);
    connect(EMail, &QPushButton::clicked, this, &TFWizReport::EMailClick);
    // The template name is written to the settings file when editing of the field finishes, and
    // again after a browse picks a file.
    connect(Edit2, &QLineEdit::editingFinished, this, &TFWizReport::writeTemplateSetting);
    connect(BrowseTemplate, &QPushButton::clicked, this, [this] {
        // When openFileName gives no value, the field and the setting are left as they were.
        const auto name = m_ctx.dialogs->openFileName(this, QStringLiteral("File del report"),
                                                      QStringLiteral("Files Report(*.RTM *.rtm)"), Edit2->text());
        if (name) {
            Edit2->setText(*name);
            writeTemplateSetting();
        }
    });
}

// Fills m_view, then fills both field combos from it in the same order. Each item shows the alias,
// or the field name when the alias is empty, and carries the field name as its data; that field
// name is what conditions and sort terms store.
void TFWizReport::loadFields()
{
    m_view.clear();
    bool loaded = false;
    // A map file that exists but fails to load is reported, then treated as absent, so the fields
    // fall back to the data's own.
    if (QFileInfo::exists(m_mapPath)) {
        try {
            m_view = FieldAliasMap::load(m_mapPath).rows;
            loaded = true;
        } catch (const TemplateError &e) {
            if (m_ctx.ui)
                m_ctx.ui->showWarning(e.message());
        }
    }
    if (!loaded) {
        // Without a map each field is listed under its own name, with Tabella, the same name
        // buildModel gives the data source.
        if (m_dataset) {
            for (int i = 0; i < m_dataset->fieldCount(); ++i)
                m_view << FieldAlias{QStringLiteral("Tabella"), m_dataset->field(i).name(), m_dataset->field(i).name()};
        } else if (m_ctx.db) {
            // If reading the table's fields throws, the lists stay empty and no warning is shown.
            try {
                for (const engine::FieldDef &f : m_ctx.db->table(m_table).fields)
                    m_view << FieldAlias{QStringLiteral("Tabella"), f.name, f.name};
            } catch (const std::exception &) {
            }
        }
    }
    ComboBox1->clear();
    ComboBox3->clear();
    for (const FieldAlias &f : m_view) {
        const QString alias = f.alias.isEmpty() ? f.field : f.alias;
        ComboBox1->addItem(alias, f.field);
        ComboBox3->addItem(alias, f.field);
    }
    // No field is selected at first, so the Add buttons do nothing until the user picks one.
    ComboBox1->setCurrentIndex(-1);
    ComboBox3->setCurrentIndex(-1);
    Edit2->setText(TemplateFile());
}

// The settings file is read afresh on each call, so a name written by writeTemplateSetting is seen
// at once. A missing key gives an empty string.
QString TFWizReport::TemplateFile() const
{
    platform::IniFile ini(m_ctx.programSettingsFile);
    ini.load();
    return ini.readString(QStringLiteral("Report"), m_reportName, QString());
}

// A name with a slash or backslash is used as given, and a bare name resolves to the program
// folder. If the program folder lacks the file but the shipped folder has it, the file is copied
// in first and given owner read-write permissions, so a read-only shipped template becomes an
// editable local copy. The local path is returned even when neither file exists.
QString TFWizReport::TemplatePath() const
{
    const QString name = TemplateFile().trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return name;
    const QString local = QDir(m_ctx.programFolder).filePath(name);
    const QString shipped = m_ctx.shippedFolder.isEmpty() ? QString() : QDir(m_ctx.shippedFolder).filePath(name);
    if (!QFileInfo::exists(local) && !shipped.isEmpty() && QFileInfo::exists(shipped)) {
        QDir().mkpath(m_ctx.programFolder);
        if (QFile::copy(shipped, local))
            QFile(local).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return local;
}

void TFWizReport::writeTemplateSetting()
{
    // Nothing is written without a settings file or when the field equals the stored name. A
    // failed write shows a warning.
    if (m_ctx.programSettingsFile.isEmpty() || Edit2->text() == TemplateFile())
        return;
    if (!platform::IniFile::writeStringTo(m_ctx.programSettingsFile, QStringLiteral("Report"), m_reportName,
                                          Edit2->text()) &&
        m_ctx.ui)
        m_ctx.ui->showWarning(QStringLiteral("Impossibile scrivere il file %1.").arg(m_ctx.programSettingsFile));
}

int TFWizReport::CurrentPage() const
{
    return Pages->currentIndex();
}

// Focus goes to the first input of the page shown: the filter field combo, the sort field combo or
// the template name.
void TFWizReport::GoToPage(int page)
{
    page = std::clamp(page, 0, 2);
    Pages->setCurrentIndex(page);
    // In dataset mode navigation stays disabled, as the constructor set it.
    if (!m_dataset) {
        Indietro->setEnabled(page > 0);
        Avanti->setEnabled(page < 2);
    }
    QWidget *first = page == 0 ? static_cast<QWidget *>(ComboBox1)
                  : page == 1 ? static_cast<QWidget *>(ComboBox3)
                              : static_cast<QWidget *>(Edit2);
    first->setFocus();
}

QString TFWizReport::fieldOfAlias(const QString &alias) const
{
    for (const FieldAlias &f : m_view)
        if ((f.alias.isEmpty() ? f.field : f.alias) == alias)
            return f.field;
    return {};
}

// The condition stores the field name from the combo's item data, not the alias shown, together
// with the AND/OR choice as it is when Add is clicked. From the second condition on, the list line
// gets a prefix; for example, a second condition with Or checked shows OR (CITTA = Roma).
void TFWizReport::AddConditionClick()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    Condition c{ComboBox1->currentData().toString(), ComboBox2->currentText(), Edit1->text(),
                RadioOr->isChecked()};
    conditions << c;
    QString line = c.text();
    if (conditions.size() > 1)
        line.prepend(c.orWithPrevious ? QStringLiteral("OR ") : QStringLiteral("AND "));
    ListBox1->addItem(line);
}

void TFWizReport::DeleteConditionClick()
{
    // List rows and conditions share indexes, so the same row is removed from both. Nothing
    // happens without a selection.
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= conditions.size())
        return;
    conditions.removeAt(row);
    delete ListBox1->takeItem(row);
}

void TFWizReport::AddSortClick()
{
    if (ComboBox3->currentIndex() < 0)
        return;
    SortTerm t{ComboBox3->currentData().toString(), RadioDesc->isChecked()};
    sortTerms << t;
    // Sort lines after the first start with a comma, for example CITTA ASC then ,RAGSOC DESC, so
    // the list reads as one ORDER BY clause.
    QString line = t.field + (t.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (sortTerms.size() > 1)
        line.prepend(u',');
    ListBox2->addItem(line);
}

void TFWizReport::DeleteSortClick()
{
    const int row = ListBox2->currentRow();
    if (row < 0 || row >= sortTerms.size())
        return;
    sortTerms.removeAt(row);
    delete ListBox2->takeItem(row);
}

// Built from the list texts rather than the terms, so values show as typed and the table name
// appears unquoted. The statement that actually runs is built separately by RunQuery.
QStringList TFWizReport::SqlLines() const
{
    QStringList lines{QStringLiteral("select * from ") + m_table};
    if (!conditions.isEmpty()) {
        lines << QStringLiteral("Where");
        for (int i = 0; i < ListBox1->count(); ++i)
            lines << ListBox1->item(i)->text();
    }
    if (!sortTerms.isEmpty()) {
        lines << QStringLiteral("Order By");
        for (int i = 0; i < ListBox2->count(); ++i)
            lines << ListBox2->item(i)->text();
    }
    return lines;
}

// Builds SELECT * over the table's qualified name, with one bracketed term per condition and an
// ORDER BY from the sort terms. Field names are checked against the table definition and quoted
// with quoteId, and each value goes in as a named parameter :p1, :p2 and so on, in condition
// order. Any failure closes the query, warns once and returns false.
bool TFWizReport::RunQuery()
{
    // A dataset is used as it is; there is nothing to run.
    if (m_dataset)
        return true;
    // The previous result is closed first, so a failed run leaves no earlier data open.
    m_query->close();
    try {
        engine::Database &db = *m_ctx.db;
        const engine::TableDef &table = db.table(m_table);
        QString sql = QStringLiteral("SELECT * FROM ") + db.qualifiedName(table);
        QList<QVariant> params;
        for (int i = 0; i < conditions.size(); ++i) {
            const Condition &c = conditions[i];
            const engine::FieldDef *f = table.field(c.field);
            if (!f)
                throw std::runtime_error("unknown field");
            const auto value = typedValue(c.value, f->type);
            if (!value)
                throw std::runtime_error("bad value");
            static const QStringList ops{QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="),
                                         QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("<>"),
                                         QStringLiteral("Like")};
            // The operator is checked against a fixed list before it is put into the SQL text,
            // since an operator cannot be bound as a parameter.
            if (!ops.contains(c.op))
                throw std::runtime_error("bad operator");
            const QString column = engine::Database::quoteId(f->name);
            const QString p = QStringLiteral(":p%1").arg(i + 1);
            QString term;
            // An empty text value with = or <> matches NULL and empty strings together: column =
            // '' becomes (column IS NULL OR column = ''). Its value is still appended to params,
            // so :pN keeps matching condition N.
            const bool blankText = value->typeId() == QMetaType::QString && value->toString().isEmpty();
            if (blankText && c.op == QLatin1String("="))
                term = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
            else if (blankText && c.op == QLatin1String("<>"))
                term = QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(column);
            else
                term = u'(' + column + u' ' + (c.op == QLatin1String("Like") ? QStringLiteral("LIKE") : c.op) +
                       u' ' + p + u')';
            // The first condition always takes WHERE, so its OR flag has no effect. Conditions A,
            // B (Or) and C (And) give WHERE A OR B AND C, which SQL evaluates as A OR (B AND C).
            sql += i == 0 ? QStringLiteral("\nWHERE ") : (c.orWithPrevious ? QStringLiteral("\nOR ")
                                                                             : QStringLiteral("\nAND "));
            sql += term;
            params << *value;
        }
        for (int i = 0; i < sortTerms.size(); ++i) {
            const engine::FieldDef *f = table.field(sortTerms[i].field);
            if (!f)
                throw std::runtime_error("unknown field");
            sql += (i == 0 ? QStringLiteral("\nORDER BY ") : QStringLiteral(", ")) +
                   engine::Database::quoteId(f->name) + (sortTerms[i].descending ? QStringLiteral(" DESC")
                                                                                 : QStringLiteral(" ASC"));
        }
        m_query->setSqliteSql(sql);
        for (int i = 0; i < params.size(); ++i)
            m_query->setParam(QStringLiteral("p%1").arg(i + 1), params[i]);
        // The wait cursor is restored on both paths because open may throw; the rethrow reaches
        // the outer catch.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_query->open();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const std::exception &) {
        m_query->close();
        if (m_ctx.ui)
            m_ctx.ui->showWarning(BadParameter);
        return false;
    }
}

engine::Dataset *TFWizReport::Data() const
{
    // The wizard's own query has data only after a successful RunQuery.
    return m_dataset ? m_dataset : m_query.get();
}

// A template that fails to load is reported and the plain list is used instead, with *fromTemplate
// left false. An empty template name goes straight to the list.
ReportLayout TFWizReport::CurrentLayout(bool *fromTemplate)
{
    if (fromTemplate)
        *fromTemplate = false;
    const QString file = TemplatePath();
    if (!file.isEmpty()) {
        try {
            ReportLayout l = ReportTemplate::load(file);
            if (fromTemplate)
                *fromTemplate = true;
            return l;
        } catch (const TemplateError &e) {
            if (m_ctx.ui)
                m_ctx.ui->showWarning(e.message());
        }
    }
    // Without a template: a list of the columns a person reads.
    return ListLayout::build(m_reportName, m_view, Data());
}

// Wraps the data as the source named Tabella and runs the engine over it. Controls are disabled
// while the engine walks the records and re-enabled afterwards, and an active dataset is put back
// on its first record.
PageModel TFWizReport::buildModel(const ReportLayout &layout)
{
    engine::Dataset *data = Data();
    ReportData rd;
    auto source = std::make_unique<DatasetSource>(QStringLiteral("Tabella"), *data);
    rd.add(std::move(source), true);
    data->disableControls();
    PageModel model = ReportEngine::build(layout, rd);
    if (data->isActive())
        data->first();
    data->enableControls();
    return model;
}

// Table mode reruns the query with the current filters each time; dataset mode only checks that
// the dataset is open.
bool TFWizReport::prepareData()
{
    if (!m_dataset)
        return RunQuery();
    return m_dataset->isActive();
}

// Each report action prepares the data and rebuilds the model again, so the report reflects the
// filters as they are now.
void TFWizReport::AnteprimaClick()
{
    if (!prepareData())
        return;
    TFPreview preview(buildModel(CurrentLayout()), *m_ctx.dialogs, m_ctx.ui, this);
    preview.setJobName(m_reportName);
    m_ctx.dialogs->runModal(preview);
}

void TFWizReport::StampaClick()
{
    if (!prepareData())
        return;
    ReportPrinter printer(*m_ctx.dialogs, this);
    // Only a Failed result warns; any other result passes without a message.
    if (printer.print(buildModel(CurrentLayout()), m_reportName) == ReportPrinter::Result::Failed && m_ctx.ui)
        m_ctx.ui->showWarning(QStringLiteral("Impossibile stampare il report."));
}

void TFWizReport::ModificaReportClick()
{
    if (!prepareData())
        return;
    bool fromTemplate = false;
    const ReportLayout layout = CurrentLayout(&fromTemplate);
    // If the template's folder is missing or not writable, the designer is given the same file
    // name in the program folder instead.
    QString fileName = TemplatePath();
    if (!fileName.isEmpty()) {
        const QFileInfo folder(QFileInfo(fileName).absolutePath());
        if (!folder.exists() || !folder.isWritable())
            fileName = QDir(m_ctx.programFolder).filePath(QFileInfo(fileName).fileName());
    }
    TFDesigner designer(*m_ctx.dialogs, m_ctx.ui, this);
    designer.setCaption(QStringLiteral("Disegno del report"));
    designer.templateFolder = m_ctx.programFolder;
    QList<DesignerField> fields;
    for (const FieldAlias &f : m_view)
        fields << DesignerField{f.alias.isEmpty() ? f.field : f.alias, f.field};
    designer.setFields(fields);
    designer.setReport(layout, fileName);
    // The designer's preview builds the model from the layout being edited, over the data prepared
    // above, not from the saved template.
    designer.preview = [this](const ReportLayout &l) {
        TFPreview preview(buildModel(l), *m_ctx.dialogs, m_ctx.ui, this);
        m_ctx.dialogs->runModal(preview);
    };
    m_ctx.dialogs->runModal(designer);
    // Whatever file the designer ends with becomes the template name and is saved to the settings
    // file if it changed.
    Edit2->setText(designer.fileName());
    writeTemplateSetting();
}

void TFWizReport::MapCampiClick()
{
    // Table mode runs the query so the map form sees the result's fields. In dataset mode a closed
    // dataset opens nothing.
    if (!m_dataset && !RunQuery())
        return;
    engine::Dataset *data = Data();
    if (data && data->isActive())
        TFMapReport::Show(*m_ctx.dialogs, m_mapPath, *data, m_ctx.ui, this);
}

void TFWizReport::EMailClick()
{
    if (!m_ctx.mail || !prepareData())
        return;
    // The PDF goes to a fixed name in the workstation folder. The old file is removed first, so
    // the file exists afterwards only if exportPdf wrote it, and only then is it passed to the
    // mail callback.
    const QString path = QDir(m_ctx.workstationFolder).filePath(QStringLiteral("Documento.pdf"));
    QFile::remove(path);
    exportPdf(buildModel(CurrentLayout()), path, m_reportName);
    if (!QFileInfo::exists(path)) {
        if (m_ctx.ui)
            m_ctx.ui->showWarning(QStringLiteral("Impossibile inviare il documento allegato. Riprovare."));
        return;
    }
    m_ctx.mail(path);
}

void TFWizReport::ShowReportWizard(const WizardContext &context, const QString &tableName, const QString &reportName)
{
    TFWizReport form(context, tableName, reportName);
    context.dialogs->runModal(form);
}

void TFWizReport::ShowDataSetReport(const WizardContext &context, engine::Dataset &dataset, const QString &mapName,
                                    const QString &reportName)
{
    TFWizReport form(context, dataset, mapName, reportName);
    context.dialogs->runModal(form);
}

void TFWizReport::ShowMemTableReport(const WizardContext &context, engine::Dataset &table, const QString &mapName,
                                     const QString &reportName)
{
    // A memory table is shown through the same dataset mode.
    ShowDataSetReport(context, table, mapName, reportName);
}

} // namespace reports
