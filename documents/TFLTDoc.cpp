/*
 * Lists stored documents of one type and year and, according to ListMode, opens one (0), imports
 * the lines of the chosen ones into the open document (1 for one type, 2 for all types), or
 * deletes them (3). Every filter change goes through Reload, which copies the boxes into the
 * public filter fields, and then BuildAndRun, which turns them into a query with
 * DocumentListStatement and reopens the shared QImportazione dataset behind the grid. showEvent
 * seeds the boxes from the public fields and sets the mode's buttons before the first load, and
 * hideEvent closes the dataset again. The actions read the chosen rows back as NUMERO values
 * through SelectedNumbers or currentNumero.
 */
#include "documents/TFLTDoc.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/Util.h"
#include "core/WorkingCopy.h"
#include "documents/Host.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "printing/DocumentPrinting.h"
#include "printing/PrintDispatch.h"
#include "printing/TextLayoutPrinting.h"
#include "shell/LookupDialog.h"
#include "shell/PrintCommands.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/FormUtil.h"
#include "ui/TextInput.h"
#include "ui/NumberBox.h"
#include "ui/DateEdit.h"
#include "ui/TypedInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace documents {

namespace {

// Background of already imported rows in the import modes, where all other rows are white.
const QColor kLime(0, 255, 0);

// Moves a date into a year keeping its day and month (29 February becomes the 28th).
QDate intoYear(const QDate &date, int year)
{
    // Starting from the first of the month keeps the date valid while the month's length is read:
    // for 29/02/2024 moved into 2023 the month has 28 days, giving 28/02/2023.
    QDate d(year, date.month(), 1);
    return QDate(year, date.month(), std::min(date.day(), d.daysInMonth()));
}

} // namespace

// m_list is a dataset of the data module, reached through host.dati(); the dialog owns only the
// DataSource that binds it to the grid.
TFLTDoc::TFLTDoc(Host &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_list(host.dati().QImportazione), m_source(std::make_unique<engine::DataSource>())
{
    setObjectName(QStringLiteral("FLTDoc"));
    setWindowTitle(QStringLiteral("Lista documenti"));

    // The filters, in the top panel.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto *g = new QGridLayout(top);
    g->setContentsMargins(4, 4, 4, 4);
    auto label = [&](const QString &text, int row, int column) { g->addWidget(new QLabel(text, top), row, column); };
    label(QStringLiteral("Anno"), 0, 0);
    SpinEdit1 = new ::ui::IntegerBox(top, m_host.ui());
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1900, 2999);
    g->addWidget(SpinEdit1, 1, 0);
    label(QStringLiteral("Codice cliente / fornitore"), 0, 1);
    auto *customer = new QHBoxLayout;
    EditCliente = new QLineEdit(top);
    EditCliente->setObjectName(QStringLiteral("EditCliente"));
    EditCliente->setMaxLength(10);
    ui::makeUpperCase(EditCliente);
    BtnCliente = new QPushButton(QStringLiteral("..."), top);
    BtnCliente->setObjectName(QStringLiteral("BtnCliente"));
    BtnCliente->setAutoDefault(false);
    BtnCliente->setFixedWidth(28);
    customer->addWidget(EditCliente);
    customer->addWidget(BtnCliente);
    g->addLayout(customer, 1, 1);
    label(QStringLiteral("Commessa"), 0, 2);
    auto *job = new QHBoxLayout;
    EditCommessa = new QLineEdit(top);
    EditCommessa->setObjectName(QStringLiteral("EditCommessa"));
    EditCommessa->setMaxLength(16);
    ui::makeUpperCase(EditCommessa);
    BtnCommessa = new QPushButton(QStringLiteral("..."), top);
    BtnCommessa->setObjectName(QStringLiteral("BtnCommessa"));
    BtnCommessa->setAutoDefault(false);
    BtnCommessa->setFixedWidth(28);
    job->addWidget(EditCommessa);
    job->addWidget(BtnCommessa);
    g->addLayout(job, 1, 2);
    label(QStringLiteral("Da data"), 0, 3);
    DataDa = new ui::DateEdit(top);
    DataDa->setObjectName(QStringLiteral("DataDa"));
    DataDa->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DataDa->setCalendarPopup(true);
    g->addWidget(DataDa, 1, 3);
    label(QStringLiteral("A data"), 0, 4);
    DataA = new ui::DateEdit(top);
    DataA->setObjectName(QStringLiteral("DataA"));
    DataA->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DataA->setCalendarPopup(true);
    g->addWidget(DataA, 1, 4);

    CheckImportati = new QCheckBox(QStringLiteral("Documenti importati"), top);
    CheckImportati->setObjectName(QStringLiteral("CheckImportati"));
    CheckBollati = new QCheckBox(QStringLiteral("Documenti bollati"), top);
    CheckBollati->setObjectName(QStringLiteral("CheckBollati"));
    // Partly checked, the start state, puts no condition on the flag; checked and unchecked filter
    // on true and on false-or-empty.
    CheckBollati->setTristate(true);
    CheckBollati->setCheckState(Qt::PartiallyChecked);
    CheckFatturati = new QCheckBox(QStringLiteral("Documenti fatturati"), top);
    CheckFatturati->setObjectName(QStringLiteral("CheckFatturati"));
    CheckFatturati->setTristate(true);
    CheckFatturati->setCheckState(Qt::PartiallyChecked);
    CheckSelettiva = new QCheckBox(QStringLiteral("Importazione selettiva dei documenti"), top);
    CheckSelettiva->setObjectName(QStringLiteral("CheckSelettiva"));
    auto *flags = new QHBoxLayout;
    flags->addWidget(CheckImportati);
    flags->addWidget(CheckBollati);
    flags->addWidget(CheckFatturati);
    flags->addWidget(CheckSelettiva);
    flags->addStretch();
    g->addLayout(flags, 2, 0, 1, 5);

    // The buttons at the right edge of the top panel.
    auto button = [&](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QPushButton(style()->standardIcon(icon), text, top);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnStampa = button("BtnStampa", QStringLiteral("Stampa"), QStyle::SP_FileDialogDetailedView);
    // The only default button; the others have autoDefault off, so Enter in a filter box prints,
    // as long as this button is visible.
    BtnStampa->setDefault(true);
    BitBtn1 = button("BitBtn1", QStringLiteral("OK"), QStyle::SP_DialogOkButton);
    BitBtn2 = button("BitBtn2", QStringLiteral("&Esci"), QStyle::SP_DialogCloseButton);
    BtnImporta = button("BtnImporta", QStringLiteral("&Importa"), QStyle::SP_DialogOkButton);
    BtnAnnulla = button("BtnAnnulla", QStringLiteral("&Annulla"), QStyle::SP_DialogCancelButton);
    auto *buttons = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->addWidget(BtnStampa);
    row->addWidget(BitBtn1);
    row->addWidget(BtnImporta);
    buttons->addLayout(row);
    auto *row2 = new QHBoxLayout;
    row2->addStretch();
    row2->addWidget(BitBtn2);
    row2->addWidget(BtnAnnulla);
    buttons->addLayout(row2);
    // The button block fills column 6 over all three rows; column 5, left empty, takes the spare
    // width and pushes the block to the right edge.
    g->addLayout(buttons, 0, 6, 3, 1);
    g->setColumnStretch(5, 1);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Read only, because the list is for choosing documents; the selection mode is set again per
    // mode in showEvent.
    DBGrid1->setReadOnly(true);
    DBGrid1->setUserInteraction(m_host.ui());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(top);
    layout->addWidget(DBGrid1, 1);

    // The pop-up menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The move actions step through m_list, whatever query it holds at that moment.
    ui::addMoveActions(PopupMenu1, m_list,
                       {{"Primodocumento1", QStringLiteral("&Primo documento")},
                        {"Documentoprecedente1", QStringLiteral("Documento p&recedente")},
                        {"Documentosuccessivo1", QStringLiteral("Documento &successivo")},
                        {"Ultimodocumento1", QStringLiteral("&Ultimo documento")}});
    // Named separator, hidden by showEvent outside the import modes together with Seleziona tutto.
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    SelezionaTutto = PopupMenu1->addAction(QStringLiteral("Seleziona tutto"));
    SelezionaTutto->setObjectName(QStringLiteral("Selezionatutto1"));
    SelezionaTutto->setCheckable(true);
    connect(SelezionaTutto, &QAction::triggered, this, &TFLTDoc::SelezionaTuttoClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    // Colours: the flags green or red, imported rows lime in the import modes.
    m_source->setDataset(m_list);
    DBGrid1->setDataSource(m_source.get());
    // For BOLLATO and FATTURATO the text and the background take the same colour, so the cell
    // shows as a plain green or red block by the flag's value. The other columns change only their
    // background, and only in the import modes.
    DBGrid1->datasetModel()->setCellStyle(
        [this](const engine::Field &field, const std::function<QVariant(const QString &)> &valueOf, int role,
               bool) -> QVariant {
            if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
                return {};
            const QString name = field.name().toUpper();
            if (name == QLatin1String("BOLLATO") || name == QLatin1String("FATTURATO"))
                return QColor(valueOf(name).toBool() ? Qt::green : Qt::red);
            if (role == Qt::BackgroundRole && (ListMode == 1 || ListMode == 2))
                return valueOf(QStringLiteral("IMPORTATO")).toBool() ? kLime : QColor(Qt::white);
            return {};
        });

    connect(BitBtn1, &QPushButton::clicked, this, &TFLTDoc::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    ui::markLeaving(BitBtn2); // leaves what is typed in the filters
    connect(BtnImporta, &QPushButton::clicked, this, &TFLTDoc::BtnImportaClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnStampa, &QPushButton::clicked, this, &TFLTDoc::BtnStampaClick);
    connect(BtnCliente, &QPushButton::clicked, this, &TFLTDoc::ClienteLookup);
    connect(BtnCommessa, &QPushButton::clicked, this, &TFLTDoc::CommessaLookup);
    // Double-click opens the document only in open mode; in the other modes it does nothing.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (ListMode == 0)
            BitBtn1Click();
    });
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TFLTDoc::updatePrintButton);
    // Once turned on by a Ctrl-press, extended selection stays on, since nothing else in this file
    // sets single selection after the first show.
    connect(DBGrid1, &QAbstractItemView::pressed, this, [this] {
        // Ctrl and a click turn multi-selection on when the type prints in batches.
        if (ListMode == 0 && (QApplication::keyboardModifiers() & Qt::ControlModifier)
            && (PrintExt == QLatin1String(".RTM") || PrintExt == QLatin1String(".PRN")))
            DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    });

    // Reloads only after the first show has set the filters, and not while showEvent or Reload are
    // setting the date boxes themselves. Without the second guard, setting a date inside Reload
    // would start Reload again.
    auto refresh = [this] {
        if (m_showing && !m_settingDates)
            Reload();
    };
    connect(SpinEdit1, &QSpinBox::valueChanged, this, refresh);
    connect(EditCliente, &QLineEdit::textChanged, this, refresh);
    connect(EditCommessa, &QLineEdit::textChanged, this, refresh);
    connect(DataDa, &QDateEdit::dateChanged, this, refresh);
    connect(DataA, &QDateEdit::dateChanged, this, refresh);
    // clicked rather than toggled, so setChecked in showEvent does not reload.
    for (QCheckBox *c : {CheckImportati, CheckBollati, CheckFatturati})
        connect(c, &QCheckBox::clicked, this, refresh);
    // The date boxes tell their refusals over this window.
    ::ui::ShowNumberRefusalsThrough(this, m_host.ui());
    resize(760, 460);
}

// The grid is a child widget and is deleted after m_source, so it is detached first and never
// keeps a pointer to a destroyed DataSource.
TFLTDoc::~TFLTDoc()
{
    DBGrid1->setDataSource(nullptr);
}

void TFLTDoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs once: m_showing is set below and never cleared in this file, and shows coming from the
    // window system are ignored.
    if (event->spontaneous() || m_showing)
        return;
    ui::FitFormHeight(this);
    // An empty year takes the main window's working year; one that does not read as a number falls
    // back to today's year for the boxes.
    if (YearText.trimmed().isEmpty())
        YearText = m_host.main.GetWorkingYear();
    bool yearOk = false;
    const int year = YearText.trimmed().toInt(&yearOk);
    const int shownYear = yearOk ? year : platform::clock().today().year();
    // Filling the boxes below would fire refresh; the flag keeps it quiet, so exactly one Reload
    // runs at the end.
    m_settingDates = true;
    EditCliente->setText(CustomerFilter);
    EditCommessa->setText(JobFilter);
    // The date range opens on the whole shown year, whatever DateFrom and DateTo held before.
    DateFrom = QDate(shownYear, 1, 1);
    DateTo = QDate(shownYear, 12, 31);
    DataDa->setDate(DateFrom);
    DataA->setDate(DateTo);
    SpinEdit1->setValue(shownYear);
    const bool importing = ListMode == 1 || ListMode == 2;
    switch (ListMode) {
    case 1:
        setWindowTitle(QStringLiteral("Importazione documento : ") + TypeDescription);
        break;
    case 2:
        setWindowTitle(QStringLiteral("Importazione tutti i documenti"));
        break;
    case 3:
        setWindowTitle(QStringLiteral("Cancella documento : ") + TypeDescription);
        break;
    default:
        setWindowTitle(QStringLiteral("Apri documento : ") + TypeDescription);
        break;
    }
    BitBtn1->setVisible(!importing);
    BitBtn2->setVisible(!importing);
    BtnImporta->setVisible(importing);
    BtnAnnulla->setVisible(importing);
    SelezionaTutto->setVisible(importing);
    for (QAction *a : PopupMenu1->actions())
        if (a->isSeparator())
            a->setVisible(importing);
    // The import modes start with already imported documents hidden; the open and delete modes
    // list all of them.
    CheckImportati->setChecked(!importing);
    CheckSelettiva->setVisible(importing);
    // Import and delete can work on several documents at once, so they allow extended selection.
    DBGrid1->setSelectionMode(importing || ListMode == 3 ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
    m_settingDates = false;
    m_showing = true;
    Reload();
    // Run after Reload, so the columns already have their fitted widths.
    fitWidth();
    // The print output of the list's type and customer.
    const printing::PrintModule module = printing::FindPrintModule(m_host.dati(), CustomerFilter, TypeFilter);
    PrintExt = module.extension;
    PrintFile = module.file;
    updatePrintButton();
}

void TFLTDoc::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // Detached before the dataset is closed, so the grid never reads a closed dataset;
    // QImportazione is left closed with filtering off.
    DBGrid1->setDataSource(nullptr);
    if (m_list->isActive())
        m_list->close();
    m_list->setFiltered(false);
}

void TFLTDoc::fitWidth()
{
    // The window width follows the columns: their sum plus a margin of 47, at least 550 and at
    // most the available screen width, or 1920 when no screen is known.
    int sum = 0;
    QHeaderView *header = DBGrid1->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        sum += header->sectionSize(i);
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1920;
    const int width = std::min(screenWidth, std::max(550, sum + 47));
    // Spare width goes to the last column. Sections summing to 400 give a window of 550, and the
    // last column grows by 103. A sum of 1000 gives 1047 and no growth.
    if (header->count() > 0 && sum + 47 < width)
        header->resizeSection(header->count() - 1, header->sectionSize(header->count() - 1) + width - sum - 47);
    resize(width, height());
}

void TFLTDoc::Reload()
{
    // The spin box is the source of the year; YearText is the string form the query filters on.
    YearText = QString::number(SpinEdit1->value());
    const int year = SpinEdit1->value();
    // The dates follow the year: a start after it or an end before it moves into it.
    m_settingDates = true;
    // A start later than the year, or an end earlier than it, moves into the year with its day and
    // month kept. A start before or an end after the year stays, so the range may reach outside
    // it. With year 2023, a start of 15/03/2024 becomes 15/03/2023 and an end of 31/12/2022
    // becomes 31/12/2023. An invalid box takes 1 January or 31 December.
    if (!DataDa->date().isValid() || DataDa->date().year() > year)
        DataDa->setDate(intoYear(DataDa->date().isValid() ? DataDa->date() : QDate(year, 1, 1), year));
    if (!DataA->date().isValid() || DataA->date().year() < year)
        DataA->setDate(intoYear(DataA->date().isValid() ? DataA->date() : QDate(year, 12, 31), year));
    m_settingDates = false;
    // BuildAndRun reads the public filter fields, so they are refreshed from the boxes before each
    // query.
    CustomerFilter = EditCliente->text();
    JobFilter = EditCommessa->text();
    DateFrom = DataDa->date();
    DateTo = DataA->date();
    BuildAndRun();
}

// Joins the documents with their type row, whose IVA flag comes back as Scorporo and whose
// description names the type. Year and date range always filter, inclusive at both ends; type,
// customer and job filter only when not blank, and every value is bound trimmed.
engine::SqlStatement DocumentListStatement(const DocumentListFilter &filter)
{
    engine::SqlStatement st(
        QStringLiteral("Select T.*,D.IVA as Scorporo, D.Descrizion as Descrizion from doct00 T, Doc00 D "));
    st.line(QStringLiteral("Where T.TipoDoc=D.Doc "));
    if (!filter.type.trimmed().isEmpty())
        st.line(QStringLiteral("And TipoDoc=")).value(filter.type.trimmed());
    st.line(QStringLiteral("And Anno=")).value(filter.year.trimmed());
    if (!filter.customer.trimmed().isEmpty())
        st.line(QStringLiteral("And CodCli=")).value(filter.customer.trimmed());
    if (!filter.job.trimmed().isEmpty())
        st.line(QStringLiteral("And CCOMMESSA=")).value(filter.job.trimmed());
    st.line(QStringLiteral("And Data>=")).value(filter.from).add(QStringLiteral(" and Data<=")).value(filter.to);
    // With the box unchecked, documents marked imported are left out; an empty IMPORTATO counts as
    // not imported.
    if (!filter.imported)
        st.line(QStringLiteral("And (IMPORTATO=FALSE OR IMPORTATO IS NULL) "));
    // Checked asks for TRUE, unchecked for FALSE or empty, and partly checked adds nothing. %1
    // only ever receives the two fixed field names below.
    const auto flag = [&](Qt::CheckState state, const QString &field) {
        if (state == Qt::Checked)
            st.line(QStringLiteral("And %1=TRUE ").arg(field));
        else if (state == Qt::Unchecked)
            st.line(QStringLiteral("And (%1=FALSE OR %1 IS NULL) ").arg(field));
    };
    flag(filter.stamped, QStringLiteral("BOLLATO"));
    flag(filter.invoiced, QStringLiteral("FATTURATO"));
    st.line(QStringLiteral("Order by Anno,Data,TipoDoc,Numdoc"));
    return st;
}

void TFLTDoc::BuildAndRun()
{
    DocumentListFilter filter;
    filter.type = TypeFilter;
    filter.year = YearText;
    filter.customer = CustomerFilter;
    filter.job = JobFilter;
    filter.from = DateFrom;
    filter.to = DateTo;
    filter.imported = CheckImportati->isChecked();
    filter.stamped = CheckBollati->checkState();
    filter.invoiced = CheckFatturati->checkState();
    const engine::SqlStatement st = DocumentListStatement(filter);

    // Detached before the dataset is closed and reopened, so the grid never shows a closed or
    // half-built dataset.
    DBGrid1->setDataSource(nullptr);
    if (m_list->isActive())
        m_list->close();
    // When OpenSql fails, the grid stays detached and the list closed.
    if (!m_host.dati().OpenSql(st.serverText(), m_list, true))
        return;
    // Opened here if OpenSql left the dataset closed, so the grid has rows to show.
    if (!m_list->isActive())
        m_list->open();
    // The totals read as amounts: two decimals, dots between thousands.
    if (engine::Field *total = m_list->findField(QStringLiteral("TOTALE")))
        total->setDisplayFormat(QLatin1String(core::DisplayFormat2));
    m_source->setDataset(m_list);
    DBGrid1->setDataSource(m_source.get());
    // The column positions used below (0, 1, 2, 4, 7, 10) refer to this order: B, F, Tipo, N.
    // Doc., Ragione sociale and Note.
    DBGrid1->setColumns({QStringLiteral("BOLLATO"), QStringLiteral("FATTURATO"), QStringLiteral("DESCRIZION"),
                         QStringLiteral("ANNO"), QStringLiteral("NUMDOC"), QStringLiteral("DATA"), QStringLiteral("CODCLI"),
                         QStringLiteral("RAGSOC"), QStringLiteral("TOTALE"), QStringLiteral("CCOMMESSA"),
                         QStringLiteral("NOTE")},
                        {QStringLiteral("B"), QStringLiteral("F"), QStringLiteral("Tipo"), QStringLiteral("Anno"),
                         QStringLiteral("N. Doc."), QStringLiteral("Data Doc."), QStringLiteral("Codice C/F"),
                         QStringLiteral("Ragione sociale"), QStringLiteral("Totale documento"),
                         QStringLiteral("Commessa"), QStringLiteral("Note")});
    DBGrid1->fitColumns();
    QHeaderView *header = DBGrid1->horizontalHeader();
    // The B and F columns show only colour blocks, so 22 pixels are enough.
    header->resizeSection(0, 22);
    header->resizeSection(1, 22);
    // Long texts get a readable width, so the whole row fits on a screen.
    const std::pair<int, int> widest[] = {{2, 170}, {4, 80}, {7, 240}, {10, 200}};
    // These caps only shrink: a column already narrower than its cap keeps its fitted width.
    for (const auto &[column, width] : widest)
        header->resizeSection(column, std::min(header->sectionSize(column), width));
    // The cursor starts on the last row, which is the latest document by the query's order.
    m_list->last();
    updatePrintButton();
}

int TFLTDoc::Count() const
{
    // A closed list counts as empty.
    return m_list->isActive() ? m_list->recordCount() : 0;
}

bool TFLTDoc::SelectNumero(qint64 numero)
{
    // NUMERO is matched as a double; the result is false when the list is closed or the number is
    // not in it.
    return m_list->isActive() && m_list->locate(QStringLiteral("NUMERO"), {double(numero)});
}

qint64 TFLTDoc::currentNumero() const
{
    // -1 stands for no document; openCurrent and deleteSelected test for it.
    if (!m_list->isActive() || m_list->isEmpty())
        return -1;
    return qint64(m_list->fieldByName(QStringLiteral("NUMERO")).asFloat());
}

QList<qint64> TFLTDoc::SelectedNumbers() const
{
    QList<qint64> numbers;
    // No selection model or an empty list gives no numbers, which the callers take as nothing
    // chosen.
    if (!m_list->isActive() || m_list->isEmpty() || !DBGrid1->selectionModel())
        return numbers;
    QList<int> rows;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    // Sorted, so the numbers come in list order rather than click order. Each row is read from its
    // record at row + 1 by the NUMERO field's index, and a row without a record is skipped.
    std::sort(rows.begin(), rows.end());
    const int at = m_list->fieldByName(QStringLiteral("NUMERO")).index();
    for (int row : rows)
        if (const engine::Record *r = m_list->recordAt(row + 1))
            numbers << qint64(r->values[size_t(at)].toDouble());
    return numbers;
}

void TFLTDoc::updatePrintButton()
{
    // Batch printing is for two or more documents, so a single selection hides the button.
    BtnStampa->setVisible(SelectedNumbers().size() > 1);
}

void TFLTDoc::SelezionaTuttoClick()
{
    // The checkable action toggles: checked selects every row, unchecked clears the selection.
    if (SelezionaTutto->isChecked())
        DBGrid1->selectAll();
    else
        DBGrid1->clearSelection();
    updatePrintButton();
}

void TFLTDoc::BitBtn1Click()
{
    // BitBtn1 is hidden in the import modes, so only open and delete reach here, both inside
    // runUserAction.
    ui::runUserAction(m_host.ui(), [&] {
        if (ListMode == 3)
            deleteSelected();
        else
            openCurrent();
    });
}

void TFLTDoc::openCurrent()
{
    const qint64 numero = currentNumero();
    if (numero < 0)
        return;
    core::DocumentSession &session = m_host.session();
    // Opens the document under the cursor into the current session with the list's type,
    // description and VAT form; a refusal warns and the dialog stays open.
    if (!m_host.store().OpenDocument(session.NrInt(), numero, TypeFilter, TypeDescription, VatInclusive)) {
        m_host.main.ShowWarning(QStringLiteral("Il documento selezionato non può essere aperto."));
        return;
    }
    accept();
}

void TFLTDoc::deleteSelected()
{
    QList<qint64> numbers = SelectedNumbers();
    // With no selected rows, the document under the cursor is used.
    if (numbers.isEmpty() && currentNumero() >= 0)
        numbers << currentNumero();
    if (numbers.isEmpty())
        return;
    if (!m_host.ui()->askYesNo(QStringLiteral("Vuoi veramente cancellare il documento/i?")))
        return;
    const qint64 open = m_host.session().NrInt();
    for (qint64 numero : numbers) {
        // The document open in the session is never deleted: it is skipped with a warning, and the
        // others are still deleted.
        if (numero == open) {
            m_host.main.ShowWarning(QStringLiteral("Non posso cancellare il documento corrente."));
            continue;
        }
        m_host.store().DeleteDocument(numero);
        if (QTreeWidgetItem *documents = m_host.main.CatalogRoot(2))
            qDeleteAll(documents->takeChildren());
    }
    // Closes even when every chosen document was skipped.
    accept();
}

void TFLTDoc::BtnImportaClick()
{
    ui::runUserAction(m_host.ui(), [&] { importSelected(); });
}

void TFLTDoc::importSelected()
{
    // Only selected rows are imported; unlike delete, the row under the cursor alone is not used.
    const QList<qint64> numbers = SelectedNumbers();
    if (numbers.isEmpty())
        return;
    core::TDati &dati = m_host.dati();
    core::DocumentSession &session = m_host.session();
    core::DocumentStore &store = m_host.store();
    const qint64 target = session.NrInt();
    engine::Table &h = *dati.DocT00;
    if (!h.isActive())
        h.open();
    h.setIndexName(QStringLiteral("NUMERO"));
    // The open document's header must be found in DocT00 by NUMERO; with no open document, or none
    // found, nothing is imported.
    if (target < 0 || !h.findKey({double(target)}))
        return;
    // Passed to every import below; a blank currency counts as EUR.
    QString currency = h.fieldByName(QStringLiteral("VALUTA")).asString().trimmed();
    if (currency.isEmpty())
        currency = QStringLiteral("EUR");
    dati.setAggiorna(true);

    // The source rows as the list shows them.
    struct Source {
        qint64 numero;
        QString type, customer, description;
        bool vatInclusive;
    };
    QList<Source> sources;
    for (qint64 numero : numbers) {
        // Numbers no longer in the list are skipped; locate moves m_list onto the document, so its
        // fields can be read.
        if (!m_list->locate(QStringLiteral("NUMERO"), {double(numero)}))
            continue;
        auto text = [&](const char *f) { return m_list->fieldByName(QString::fromLatin1(f)).asString(); };
        sources.push_back({numero, text("TIPODOC"), text("CODCLI"), text("DESCRIZION"),
                           m_list->fieldByName(QStringLiteral("SCORPORO")).asBoolean()});
        // Only for the first source, and only when the open header has no address. Fields present
        // in both the header and the list are copied, then the session's customer and
        // counter-account are set again from the updated header.
        if (sources.size() == 1 && !store.HeaderHasAddress()) {
            // An open header without address takes the first document's customer data.
            static const char *const copied[] = {"CODCLI", "RAGSOC", "RAGSOC2", "INDIRIZZO", "CAP", "CITTA",
                                                 "PROVINCIA", "PIVA", "CF", "CODPAG", "DESPAG", "SCPAG",
                                                 "SPESEBANCA", "IVASPBANCA", "CODBANCA", "BANCA", "AGENZIA", "ABI",
                                                 "CAB", "CC", "CODAGE", "AGENTE", "PROVV", "LISTINO", "AL_RIT",
                                                 "FIX_RIT", "IMP_RIT"};
            h.edit();
            for (const char *name : copied) {
                engine::Field *to = h.findField(QString::fromLatin1(name));
                engine::Field *from = m_list->findField(QString::fromLatin1(name));
                if (to && from)
                    to->setValue(from->value());
            }
            h.post();
            session.SetCliDoc(h.fieldByName(QStringLiteral("CODCLI")).asString());
            session.SetControPartita(dati.GetDocCSP(h.fieldByName(QStringLiteral("TIPODOC")).asString(),
                                                    h.fieldByName(QStringLiteral("CODCLI")).asString()));
        }
    }
    core::TDatiTmp &tmp = m_host.tmp();
    for (const Source &s : sources) {
        // Each source numbers its lines on from the highest line number currently in the working
        // lines.
        int counter = int(tmp.MaxRiga());
        // In mode 1 the dialog's VatInclusive and TypeDescription apply to every source; in mode 2
        // each source brings its own Scorporo flag and upper-cased type description.
        const bool oneType = ListMode == 1;
        // Each source's lines are compared with its own type's counter-account.
        const QString sourceCsp = dati.GetDocCSP(s.type, s.customer);
        h.setIndexName(QStringLiteral("NUMERO"));
        store.ImportDocLines(s.numero, target, counter, oneType ? VatInclusive : s.vatInclusive,
                             CheckSelettiva->isChecked(), dati.Aggiorna(), true, *tmp.Documento, sourceCsp, currency,
                             oneType ? TypeDescription : s.description.toUpper());
    }
    // The header index is set again and the target found again, so DocT00 rests on the open
    // document when the dialog closes.
    h.setIndexName(QStringLiteral("NUMERO"));
    h.findKey({double(target)});
    accept();
}

void TFLTDoc::BtnStampaClick()
{
    const QList<qint64> numbers = SelectedNumbers();
    if (numbers.isEmpty())
        return;
    ui::runUserAction(m_host.ui(), [&] {
        // Looked up by the open document's customer, not by the list's customer filter that
        // showEvent uses.
        const printing::PrintModule module = printing::FindPrintModule(m_host.dati(), m_host.dati().CodCli(), TypeFilter);
        if (!module.found) {
            m_host.main.ShowWarning(QStringLiteral("Tipo riferimento non presente."));
            return;
        }
        // The print services come from the PrintCommands object among the main window's children;
        // without it, nothing prints.
        auto *commands = m_host.main.findChild<shell::PrintCommands *>();
        switch (printing::OutputKindOf(module)) {
        case printing::OutputKind::Template:
            if (commands)
                printing::DocumentPrinting(commands->services()).PrintBatch(numbers, TypeFilter);
            break;
        case printing::OutputKind::TextLayout: {
            if (!commands)
                break;
            const printing::PrintServices services = commands->services();
            // The layout file is resolved against the DirPrg setting and the shipped folder.
            const QString path =
                printing::ResolveOutputFile(module.file, services.text("DirPrg"), services.shippedFolder);
            // The documents whose figures are not their lines' are left out,
            // named, as for a template; one print dialog for the rest.
            const QList<qint64> printable = printing::DocumentPrinting(services).Printable(numbers);
            if (services.dialogs && !printable.isEmpty())
                printing::PrintPrnDocuments(path, m_host.dati().database(), printable, *services.dialogs,
                                            m_host.ui(), this);
            break;
        }
        default:
            break; // a print library prints one document at a time
        }
    });
    // The dialog closes after any outcome, including a missing print module.
    accept();
}

void TFLTDoc::ClienteLookup()
{
    // Customer or supplier lookup over Cli00 by code, with a second search by name; only CODICE
    // comes back.
    shell::Lookup l;
    l.caption = QStringLiteral("Lista clienti/fornitori");
    l.table = m_host.dati().Cli00;
    l.keyIndex = QStringLiteral("CODICE");
    l.keyField = QStringLiteral("CODICE");
    l.keyValue = EditCliente->text();
    l.secondIndex = QStringLiteral("RAGIONE");
    l.secondField = QStringLiteral("RAGIONE");
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    l.titles = {QStringLiteral("Codice cliente"), QStringLiteral("Ragione sociale")};
    l.results = {QStringLiteral("CODICE")};
    const auto v = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati());
    // Cli00 is put back on its CODICE index if the lookup left it on another one.
    if (m_host.dati().Cli00->isActive() && m_host.dati().Cli00->indexName() != QLatin1String("CODICE"))
        m_host.dati().Cli00->setIndexName(QStringLiteral("CODICE"));
    // Setting the text fires textChanged, which reloads the list with the chosen customer.
    if (v)
        EditCliente->setText(v->value(0).toString().trimmed());
}

void TFLTDoc::CommessaLookup()
{
    // A session value that cannot be read is said, and the list goes on.
    ui::runUserAction(m_host.ui(), [this] {
        // Does nothing unless IsLombreto holds.
        if (!m_host.dati().IsLombreto())
            return;
        shell::Lookup l = JobLookup(m_host, EditCommessa->text());
        l.selectPopup = false;
        const auto v = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati());
        // The chosen job also reloads the list through textChanged.
        if (v)
            EditCommessa->setText(v->value(0).toString().trimmed());
    });
}

} // namespace documents
