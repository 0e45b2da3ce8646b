/*
 * Builds the filter dialog shared by the customer and agent reports: a year box, a code combo
 * filled from the customer or agent table, an optional month combo, a read-only document grid and
 * the print and exit buttons. Derived forms supply RunQuery, StampaClick, FormShow and FormHide.
 * The base calls RunQuery whenever the user changes a filter, but not while m_loading is set
 * during FormShow, so filling the controls on first show does not fire a query for each one.
 * bindGrid creates the grid's data source once, hideEvent detaches it, and wizardContext packs the
 * services for the report wizard.
 */
#include "printing/DocumentReportForm.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "ui/DatasetGrid.h"
#include "ui/FormUtil.h"
#include "ui/NumberBox.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace printing {

DocumentReportForm::DocumentReportForm(PrintServices services, const QString &typeCode, const QString &typeCaption,
                                       bool withMonth, bool agents, QWidget *parent)
    : QDialog(parent ? parent : services.parent), TypeCode(typeCode), TypeCaption(typeCaption),
      m_services(std::move(services))
{
    Anno = new ::ui::IntegerBox(this, m_services.ui);
    Anno->setObjectName(QStringLiteral("Anno"));
    Anno->setRange(1900, 9999);
    // With keyboard tracking off, valueChanged fires only when editing ends, so typing a
    // four-digit year queries once and not once per digit.
    Anno->setKeyboardTracking(false);
    Codice = new QComboBox(this);
    Codice->setObjectName(QStringLiteral("Codice"));
    Codice->setMinimumWidth(280);
    Mese = new QComboBox(this);
    Mese->setObjectName(QStringLiteral("Mese"));
    // Index 0 is "<Tutti>", so each month's index equals its number: January is 1 and December is
    // 12.
    Mese->addItems({QStringLiteral("<Tutti>"), QStringLiteral("Gennaio"), QStringLiteral("Febbraio"),
                    QStringLiteral("Marzo"), QStringLiteral("Aprile"), QStringLiteral("Maggio"),
                    QStringLiteral("Giugno"), QStringLiteral("Luglio"), QStringLiteral("Agosto"),
                    QStringLiteral("Settembre"), QStringLiteral("Ottobre"), QStringLiteral("Novembre"),
                    QStringLiteral("Dicembre")});
    Grid = new ui::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setReadOnly(true);
    Grid->setUserInteraction(m_services.ui);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Stampa->setObjectName(QStringLiteral("Stampa"));
    auto *close = new QPushButton(QStringLiteral("&Esci"), this);
    close->setObjectName(QStringLiteral("Esci"));

    auto *filters = new QFormLayout;
    filters->addRow(QStringLiteral("Anno"), Anno);
    filters->addRow(agents ? QStringLiteral("Codice agente") : QStringLiteral("Codice cliente / fornitore"), Codice);
    // Without the month row the combo stays hidden at index 0, so month() reports 0 (every month).
    if (withMonth)
        filters->addRow(QStringLiteral("Mese"), Mese);
    else
        Mese->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Stampa);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(900, 560);
    connect(Stampa, &QPushButton::clicked, this, &DocumentReportForm::StampaClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The codes to choose from.
    Codice->addItem(QString(), QString());
    // Without dati only the empty item exists, and its empty data makes code() return "", meaning
    // every customer or agent.
    if (m_services.dati) {
        engine::Database &db = m_services.dati->database();
        const QString table = agents ? QStringLiteral("Agenti.DBF") : QStringLiteral("CLI00.DBF");
        const QString sql = agents ? QStringLiteral("SELECT CODAGENTE, NOME FROM %1 ORDER BY CODAGENTE")
                                   : QStringLiteral("SELECT CODICE, RAGIONE FROM %1 ORDER BY CODICE");
        // If the query fails, the exception is swallowed and the list keeps the items added before
        // the failure.
        try {
            engine::Statement st = db.prepare(sql.arg(db.qualifiedName(db.table(table))));
            // The text shows "code  name", but the item data holds the code alone, and code()
            // reads only that data.
            while (st.next())
                Codice->addItem(st.value(0).toString() + QStringLiteral("  ") + st.value(1).toString(),
                                st.value(0).toString());
        } catch (const std::exception &) {
        }
    }

    // Moving through the documents.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // A step is taken only when a source with an active dataset exists, so the menu does nothing
    // until bindGrid has created m_source.
    auto move = [this](void (engine::Dataset::*step)()) {
        if (m_source && m_source->dataset() && m_source->dataset()->isActive())
            (m_source->dataset()->*step)();
    };
    PopupMenu->addAction(QStringLiteral("&Primo documento"), this, [=] { move(&engine::Dataset::first); });
    PopupMenu->addAction(QStringLiteral("Documento p&recedente"), this, [=] { move(&engine::Dataset::prior); });
    PopupMenu->addAction(QStringLiteral("Documento &successivo"), this, [=] { move(&engine::Dataset::next); });
    PopupMenu->addAction(QStringLiteral("&Ultimo documento"), this, [=] { move(&engine::Dataset::last); });
    // A custom menu policy makes the grid emit customContextMenuRequested, and the menu pops up at
    // the click point mapped to screen coordinates.
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(Grid->mapToGlobal(at)); });

    // What the user changes reads the documents again; what the form fills while it shows does not.
    connect(Anno, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            RunQuery();
    });
    connect(Codice, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunQuery();
    });
    // The month goes through MonthChanged, not RunQuery directly, so a derived form can react to
    // it in its own way.
    connect(Mese, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            MonthChanged();
    });
}

DocumentReportForm::~DocumentReportForm() = default;

QString DocumentReportForm::year() const
{
    return QString::number(Anno->value());
}

QString DocumentReportForm::code() const
{
    return Codice->currentData().toString().trimmed();
}

int DocumentReportForm::month() const
{
    // currentIndex is -1 when nothing is selected, and this clamps it to 0, the "<Tutti>" value.
    return std::max(0, Mese->currentIndex());
}

reports::WizardContext DocumentReportForm::wizardContext()
{
    reports::WizardContext c;
    // The context has a null db when the services carry no dati.
    c.db = m_services.dati ? &m_services.dati->database() : nullptr;
    c.dataFolder = m_services.text("TarvelloDir");
    c.programFolder = m_services.text("DirPrg");
    c.shippedFolder = m_services.shippedFolder;
    c.programSettingsFile = QDir(c.programFolder).filePath(QStringLiteral("Tarvello.ini"));
    c.workstationFolder = m_services.text("DirPrgLoc");
    c.ui = m_services.ui;
    c.dialogs = m_services.dialogs;
    c.mail = m_services.composeMail;
    c.parent = this;
    return c;
}

void DocumentReportForm::bindGrid(engine::MemTable *table, const QStringList &fields, const QStringList &titles)
{
    // Only the first call creates the source over `table`, parented to the form; later calls reuse
    // that source as it is.
    if (!m_source)
        m_source = new engine::DataSource(table, this);
    Grid->setDataSource(m_source);
    // The amounts read as amounts: two decimals, dots between thousands.
    for (const char *name : {"IMPONIBILE", "IVA", "TOTALE", "NETTOMERCE", "CALCPROVV"})
        if (engine::Field *f = table->findField(QLatin1String(name)); f && (f->type() == engine::FieldType::Float || f->type() == engine::FieldType::Numeric))
            f->setDisplayFormat(QLatin1String(core::DisplayFormat2));
    Grid->setColumns(fields, titles);
}

void DocumentReportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown makes FormShow run once per showing, not on every show event, until hideEvent clears
    // it.
    if (!m_shown) {
        m_shown = true;
        // m_loading is raised around FormShow so the filter signals it triggers do not run
        // queries.
        m_loading = true;
        FormShow();
        m_loading = false;
        // As wide as the columns ask, within the screen.
        ui::FitFormWidthToGrid(this, Grid);
    }
}

void DocumentReportForm::hideEvent(QHideEvent *event)
{
    if (m_shown) {
        m_shown = false;
        // The grid is detached from its source before FormHide runs.
        Grid->setDataSource(nullptr);
        FormHide();
    }
    QDialog::hideEvent(event);
}

} // namespace printing
