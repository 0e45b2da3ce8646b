/*
 * A dialog that shows and edits a supplier's import settings, then runs the import and shows its
 * progress. FormShow loads SettingsFile into m_file and copies its field definitions into m_rows,
 * which the grid mirrors through fillGrid and gridCellChanged. OK saves what differs back to the
 * file and passes fieldDefinitions and the form values to PriceListImport::run. The dialog is
 * itself the import's monitor: run blocks, and cancelRequested processes pending events, so
 * Annulla, Escape or closing the window only set AbortRequested while Busy. Double-clicking a
 * field row opens TWScegliLimiti, whose result limitsClosed writes into that row.
 */
#include "pricelistimport/TFImpList.h"

#include "core/Util.h"
#include "pricelistimport/TWScegliLimiti.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "ui/FieldCaption.h"
#include "ui/NumberBox.h"
#include "ui/NumberCellDelegate.h"
#include "ui/TextInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

#include <memory>

namespace pricelistimport {

namespace {

// Window heights with the details hidden and shown; setDetailsShown resizes to one of them.
constexpr int HiddenHeight = 217;
constexpr int ShownHeight = 609;
// Both separator combos offer the same choices, with "No" first.
const QStringList separatorChoices()
{
    return {QStringLiteral("No"), QStringLiteral("."), QStringLiteral(",")};
}

// Column order of DBGrid1, matching its header labels.
enum GridColumn { ColCampo, ColDal, ColAl, ColTipo, ColValore };

// Default chooser for BrowseClick when no m_chooser is set.
class QtFileChooser : public IFileChooser {
public:
    QString chooseFile(QWidget *parent, const QString &caption, const QString &start) override
    {
        return QFileDialog::getOpenFileName(parent, caption, start);
    }
};

// Only these two exact spellings count as the template's floppy default.
bool isFloppyDefault(const QString &file)
{
    return file == QLatin1String("a:\\") || file == QLatin1String("A:\\");
}

// Settings that name no data file: the template's floppy drive, or nothing.
bool namesNoDataFile(const QString &file)
{
    return isFloppyDefault(file) || file.trimmed().isEmpty();
}

// Suite settings key holding the folder of the last data file chosen; ProposedFolder reads it.
const QString LastFolderKey = QStringLiteral("Orvetta/UltimaCartella");

} // namespace

TFImpList::TFImpList(engine::Database &db, platform::IUserInteraction &ui, QWidget *parent)
    : QDialog(parent), m_db(db), m_ui(ui)
{
    setObjectName(QStringLiteral("TFImpList"));
    setWindowTitle(QStringLiteral("Importazione"));
    resize(720, HiddenHeight);

    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 1000 steps lets progress show tenths of a percent.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    LabelFine = new QLabel(this);
    LabelFine->setObjectName(QStringLiteral("LabelFine"));
    LabelElaborati = new QLabel(QStringLiteral("0"), this);
    LabelElaborati->setObjectName(QStringLiteral("LabelElaborati"));
    LabelDaElaborare = new QLabel(QStringLiteral("0"), this);
    LabelDaElaborare->setObjectName(QStringLiteral("LabelDaElaborare"));
    CheckBoxSigla = new QCheckBox(QStringLiteral("Secondo indice di ricerca SIGLA+DESCRIZIONE"), this);
    CheckBoxSigla->setObjectName(QStringLiteral("CheckBoxSigla"));
    CheckBoxConnessioni = new QCheckBox(QStringLiteral("Crea connessioni magazzino"), this);
    CheckBoxConnessioni->setObjectName(QStringLiteral("CheckBoxConnessioni"));
    CheckBoxConnessioni->setEnabled(false);
    CheckBoxCancella = new QCheckBox(QStringLiteral("Cancellazione listino precedente"), this);
    CheckBoxCancella->setObjectName(QStringLiteral("CheckBoxCancella"));
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto *top = new QHBoxLayout;
    top->addWidget(BitBtn1);
    top->addWidget(BitBtn2);
    top->addWidget(ProgressBar1, 1);

    // Wraps a counter label in a titled group box.
    auto counter = [this](const QString &title, QLabel *label) {
        auto *box = new QGroupBox(title, this);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(6, 2, 6, 2);
        l->addWidget(label);
        return box;
    };
    auto *counters = new QHBoxLayout;
    auto *fine = new QHBoxLayout;
    fine->addWidget(new QLabel(QStringLiteral("Ora fine stimata : "), this));
    fine->addWidget(LabelFine);
    counters->addLayout(fine);
    counters->addStretch();
    counters->addWidget(counter(QStringLiteral(" Record / Byte elaborati "), LabelElaborati));
    counters->addWidget(counter(QStringLiteral(" Record / Byte da elaborare "), LabelDaElaborare));

    auto *options = new QHBoxLayout;
    options->addWidget(CheckBoxSigla);
    options->addWidget(CheckBoxConnessioni);
    options->addWidget(CheckBoxCancella);
    options->addStretch();

    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(StatusBar1, 1);
    statusRow->addWidget(Button1);

    // Details: the settings of the supplier's file.
    Dettagli = new QGroupBox(QStringLiteral("Configurazione:"), this);
    Dettagli->setObjectName(QStringLiteral("Dettagli"));
    EditFornitore = new QLineEdit(Dettagli);
    EditFornitore->setObjectName(QStringLiteral("EditFornitore"));
    ::ui::makeShownOnly(EditFornitore);
    SpinRiga = new ::ui::IntegerBox(Dettagli, &m_ui);
    SpinRiga->setObjectName(QStringLiteral("SpinRiga"));
    SpinRiga->setRange(1, 999999);
    EditFile = new QLineEdit(Dettagli);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    BrowseButton = new QPushButton(QStringLiteral("..."), Dettagli);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    ComboMigliaia = new QComboBox(Dettagli);
    ComboMigliaia->setObjectName(QStringLiteral("ComboMigliaia"));
    ComboMigliaia->addItems(separatorChoices());
    ComboDecimali = new QComboBox(Dettagli);
    ComboDecimali->setObjectName(QStringLiteral("ComboDecimali"));
    ComboDecimali->addItems(separatorChoices());
    DBGrid1 = new QTableWidget(0, 5, Dettagli);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Dal"), QStringLiteral("Al"),
                                        QStringLiteral("Tipo"), QStringLiteral("Valore")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             | QAbstractItemView::SelectedClicked);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(ColCampo, 260);
    DBGrid1->setColumnWidth(ColDal, 50);
    DBGrid1->setColumnWidth(ColAl, 50);
    DBGrid1->setColumnWidth(ColTipo, 50);
    // The positions of a field in the supplier's line are typed as every
    // number is; a text that is no position is refused naming its column and
    // stays in its cell to be corrected.
    auto *positions = new ::ui::NumberCellDelegate(&m_ui, DBGrid1);
    // An empty string accepts the text; any other result is the refusal shown. For example, "12.5"
    // and "-3" are refused as invalid positions, and "1000000" as too large.
    positions->refusalOf = [this](const QModelIndex &index, std::optional<double> value, const QString &text) {
        const QString name = ::ui::fieldCaption(*DBGrid1->model(), index.column());
        if (!value)
            return platform::NotANumberMessage(name, text);
        if (*value > 999999)
            return platform::TooLargeMessage(name, text);
        if (*value < 0 || *value != std::floor(*value))
            return QStringLiteral("«%1»: «%2» non è una posizione valida.").arg(name, text.trimmed());
        return QString();
    };
    DBGrid1->setItemDelegateForColumn(ColDal, positions);
    DBGrid1->setItemDelegateForColumn(ColAl, positions);

    auto *grid = new QGridLayout(Dettagli);
    grid->addWidget(new QLabel(QStringLiteral("FORNITORE:"), Dettagli), 0, 0);
    grid->addWidget(EditFornitore, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("INIZIA A IMPORTARE DALLA  RIGA N°    "), Dettagli), 1, 0);
    grid->addWidget(SpinRiga, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("PRELEVA DATI DAL FILE:"), Dettagli), 2, 0);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(EditFile, 1);
    fileRow->addWidget(BrowseButton);
    grid->addLayout(fileRow, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("SEPARATORE MIGLIAIA:"), Dettagli), 3, 0);
    grid->addWidget(ComboMigliaia, 3, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("SEPARATORE DECIMALI:"), Dettagli), 4, 0);
    grid->addWidget(ComboDecimali, 4, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("CONFIGURAZIONE DEI CAMPI:"), Dettagli), 5, 0, 1, 2);
    grid->addWidget(DBGrid1, 6, 0, 1, 2);
    grid->setRowStretch(6, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addLayout(counters);
    layout->addLayout(options);
    layout->addLayout(statusRow);
    layout->addWidget(Dettagli, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFImpList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFImpList::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &TFImpList::Button1Click);
    connect(BrowseButton, &QPushButton::clicked, this, &TFImpList::BrowseClick);
    // Double-clicking opens the column picker for the current row.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid1DblClick(); });
    // Keeps m_rows in step with cell edits; fillGrid's own writes are skipped through m_filling.
    connect(DBGrid1, &QTableWidget::cellChanged, this, &TFImpList::gridCellChanged);
    // The details start shown; FormShow hides them once a valid data file is known.
    setDetailsShown(true);
}

TFImpList::~TFImpList() = default;

void TFImpList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The settings are loaded only on the first show. On failure the reject is queued and runs
    // after showEvent has returned.
    if (!m_shown) {
        m_shown = true;
        if (!FormShow())
            QTimer::singleShot(0, this, [this] { QDialog::reject(); });
    }
}

// Also called by SaveChangedSettings to throw away the form's edits. Returns false, after a
// warning, when there is no settings file or it cannot be loaded.
bool TFImpList::FormShow()
{
    AbortRequested = false;
    Busy = false;
    StatusBar1->clear();
    setWindowTitle(QStringLiteral("Importazione: Listino ") + SupplierAbbreviation);
    LisSettingsFile file(SettingsFile);
    if (SettingsFile.isEmpty() || !file.load()) {
        m_ui.showWarning(QStringLiteral("File ") + SettingsFile
                         + QStringLiteral(" non trovato. Questo file è indispensabile per eseguire ")
                         + QStringLiteral("l'importazione del listino. Impossibile proseguire."));
        return false;
    }
    m_file = file;
    EditFornitore->setText(m_file.supplierName());
    SpinRiga->setValue(qMax(1, m_file.startLine()));
    // When the settings name no data file, a folder is proposed and shown in its place.
    // FirstChangedSetting compares against shownDataFile, so an untouched proposal does not count
    // as a change.
    m_proposal = namesNoDataFile(m_file.dataFile()) ? ProposedFolder() : QString();
    EditFile->setText(shownDataFile());
    const QString th = m_file.thousandsSeparator();
    const QString dec = m_file.decimalSeparator();
    if (LisSettingsFile::isSeparatorChoice(th))
        ComboMigliaia->setCurrentText(th);
    if (LisSettingsFile::isSeparatorChoice(dec))
        ComboDecimali->setCurrentText(dec);

    const QList<FieldDefinition> defs = m_file.fields();
    const QStringList captions = m_file.captions();
    m_rows.clear();
    for (int r = 0; r < defs.size(); ++r) {
        const FieldDefinition &d = defs[r];
        // Captions are cut to 40 characters, types to 2 and default values to 30, as the grid
        // edits also keep them.
        m_rows.append({d.name, captions.value(r).left(40), d.from, d.to, d.type.left(2), d.defaultValue.left(30)});
    }
    fillGrid();

    const QString dataFile = m_file.dataFile();
    // The details stay hidden only when the data file exists and is not the floppy default.
    if (QFileInfo(dataFile).isFile() && !isFloppyDefault(dataFile)) {
        setDetailsShown(false);
    } else {
        setDetailsShown(true);
        m_ui.showMessage(QStringLiteral("Selezionare un file valido per l'importazione da:\n"
                                        "PRELEVA DATI DAL FILE:\n"
                                        "nei dettagli di configurazione del listino."));
    }
    return true;
}

void TFImpList::fillGrid()
{
    // Set while the grid is filled so that setItem does not trigger gridCellChanged.
    m_filling = true;
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const FieldRow &row = m_rows[r];
        const QString texts[] = {row.SignificatoCampo.isEmpty() ? row.NomeCampo : row.SignificatoCampo,
                                 QString::number(row.Dal), QString::number(row.Al), row.Tipo, row.VAlDefault};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Only the field name column is read-only.
            if (c == ColCampo)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            DBGrid1->setItem(r, c, item);
        }
    }
    // Selects the first row if there is none, so a double-click has a current row.
    if (!m_rows.isEmpty() && DBGrid1->currentRow() < 0)
        DBGrid1->setCurrentCell(0, ColCampo);
    m_filling = false;
}

void TFImpList::gridCellChanged(int row, int column)
{
    // Also guards against the writes made below, which fire cellChanged again.
    if (m_filling || row < 0 || row >= m_rows.size())
        return;
    FieldRow &r = m_rows[row];
    const QString text = DBGrid1->item(row, column)->text();
    m_filling = true;
    switch (column) {
    case ColDal:
    case ColAl: {
        // The cell's delegate writes only a position.
        int &target = column == ColDal ? r.Dal : r.Al;
        if (const std::optional<double> v = platform::ReadTypedNumber(text))
            target = int(*v);
        DBGrid1->item(row, column)->setText(QString::number(target));
        break;
    }
    case ColTipo:
        // For example, " nx " becomes "NX"; the cell is rewritten to match.
        r.Tipo = text.trimmed().toUpper().left(2);
        DBGrid1->item(row, column)->setText(r.Tipo);
        break;
    case ColValore:
        // The cell keeps what was typed, but only 30 characters reach the settings.
        r.VAlDefault = text.left(30);
        break;
    default:
        break;
    }
    m_filling = false;
}

bool TFImpList::detailsShown() const
{
    // isVisibleTo reports the state that setDetailsShown set even while the dialog itself is not
    // on screen.
    return Dettagli->isVisibleTo(this);
}

void TFImpList::setDetailsShown(bool shown)
{
    Dettagli->setVisible(shown);
    Button1->setText(shown ? QStringLiteral("<< Nascondi dettagli importazione")
                           : QStringLiteral("Visualizza dettagli importazione >>"));
    const int h = shown ? ShownHeight : HiddenHeight;
    // Clearing the minimum height first lets the window shrink to the hidden height.
    setMinimumHeight(0);
    resize(width(), h);
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window vertically on the available area, or puts it at the top when it is
        // taller than that area.
        move(x(), area.top() + qMax(0, (area.height() - h) / 2));
    }
}

void TFImpList::Button1Click()
{
    setDetailsShown(!detailsShown());
}

void TFImpList::BrowseClick()
{
    // A single Qt chooser serves every dialog when no other has been given.
    static QtFileChooser qtChooser;
    IFileChooser &chooser = m_chooser ? *m_chooser : qtChooser;
    // With no data file named yet, browsing starts from the proposed folder.
    const QString start = namesNoDataFile(EditFile->text()) ? ProposedFolder() : EditFile->text();
    const QString file = chooser.chooseFile(this, QStringLiteral("Listino da importare"), start);
    if (file.isEmpty())
        return;
    EditFile->setText(file);
    // The next supplier without a data file starts from here.
    core::OpenSuiteSettings(RegistryFile)->setValue(LastFolderKey, QFileInfo(file).absolutePath());
}

QString TFImpList::ProposedFolder() const
{
    const QString last = core::OpenSuiteSettings(RegistryFile)->value(LastFolderKey).toString();
    // Falls back to the home folder when no last folder is stored or it no longer exists.
    const QString folder = !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
    return QDir::toNativeSeparators(QDir(folder).absolutePath() + QLatin1Char('/'));
}

QString TFImpList::shownDataFile() const
{
    return m_proposal.isEmpty() ? m_file.dataFile() : m_proposal;
}

// Built from m_rows using NomeCampo, not the caption shown in the grid.
QList<FieldDefinition> TFImpList::fieldDefinitions() const
{
    QList<FieldDefinition> defs;
    for (const FieldRow &r : m_rows)
        defs.append({r.NomeCampo, r.Dal, r.Al, r.Tipo, r.VAlDefault});
    return defs;
}

// Returns 0 when nothing differs, otherwise one fixed code per setting checked in this order, or r
// + 1 for the first field row that differs. Field rows are compared on positions, type and default
// only.
int TFImpList::FirstChangedSetting() const
{
    if (SpinRiga->value() != m_file.startLine())
        return 251;
    if (EditFile->text() != shownDataFile())
        return 250;
    if (ComboMigliaia->currentText() != m_file.thousandsSeparator())
        return 248;
    if (ComboDecimali->currentText() != m_file.decimalSeparator())
        return 249;
    const QList<FieldDefinition> fileDefs = m_file.fields();
    const QList<FieldDefinition> formDefs = fieldDefinitions();
    for (int r = 0; r < formDefs.size(); ++r) {
        // A row that the file does not have counts as changed.
        if (r >= fileDefs.size())
            return r + 1;
        const FieldDefinition &a = formDefs[r];
        const FieldDefinition &b = fileDefs[r];
        if (a.from != b.from || a.to != b.to || a.type != b.type || a.defaultValue != b.defaultValue)
            return r + 1;
    }
    return 0;
}

void TFImpList::SaveChangedSettings()
{
    if (FirstChangedSetting() == 0)
        return;
    // "No" reloads everything from the file, discarding the form's edits.
    if (!m_ui.askYesNo(QStringLiteral("Le impostazioni sono cambiate. Salvare e applicare le nuove impostazioni. "
                                      "Se si sceglie \"No\" verranno ripristinate le configurazioni originali."))) {
        FormShow();
        return;
    }
    if (SpinRiga->value() != m_file.startLine())
        m_file.setStartLine(SpinRiga->value());
    // Compared with the shown text, so a folder proposal the user did not change is not saved.
    if (EditFile->text() != shownDataFile())
        m_file.setDataFile(EditFile->text());
    if (ComboMigliaia->currentText() != m_file.thousandsSeparator())
        m_file.setThousandsSeparator(ComboMigliaia->currentText());
    if (ComboDecimali->currentText() != m_file.decimalSeparator())
        m_file.setDecimalSeparator(ComboDecimali->currentText());
    const QList<FieldDefinition> fileDefs = m_file.fields();
    const QList<FieldDefinition> formDefs = fieldDefinitions();
    for (int r = 0; r < formDefs.size(); ++r) {
        if (r >= fileDefs.size() || !(formDefs[r] == fileDefs[r]))
            m_file.setField(formDefs[r]);
    }
    // A failed save only warns; the import still runs with the form's values.
    if (!m_file.save())
        m_ui.showWarning(QStringLiteral("Impossibile salvare le impostazioni nel file ") + SettingsFile
                         + QStringLiteral(": ") + m_file.ini().errorString());
}

// Locks the settings while the import runs and turns Annulla into Interrompi; AbortRequested is
// cleared at the start so an old request does not stop the new run.
void TFImpList::setRunning(bool running)
{
    Busy = running;
    if (running)
        AbortRequested = false;
    BitBtn1->setEnabled(!running);
    CheckBoxSigla->setEnabled(!running);
    CheckBoxCancella->setEnabled(!running);
    Button1->setEnabled(!running);
    Dettagli->setEnabled(!running);
    BitBtn2->setText(running ? QStringLiteral("Interrompi") : QStringLiteral("Annulla"));
}

void TFImpList::BitBtn1Click()
{
    // cancelRequested processes events during run, so a second click could arrive here while an
    // import is in progress.
    if (Busy)
        return;
    if (!QFileInfo(EditFile->text()).isFile()) {
        m_ui.showWarning(QStringLiteral("Non trovo il file del listino."));
        return;
    }
    setDetailsShown(false);
    // Runs before the options are read, because answering "No" makes FormShow restore the widgets,
    // and the import must then use the restored values.
    SaveChangedSettings();

    ImportOptions o;
    o.supplier = SupplierAbbreviation;
    o.dataFile = EditFile->text();
    o.startLine = SpinRiga->value();
    o.reader.thousands = ComboMigliaia->currentText();
    o.reader.decimal = ComboDecimali->currentText();
    o.reader.siglaPlusDescription = CheckBoxSigla->isChecked();
    o.deletePrevious = CheckBoxCancella->isChecked();
    o.programSettingsFile = ProgramSettingsFile;

    setRunning(true);
    m_start = QDateTime::currentDateTime();
    m_clock.start();
    m_lastDone = 0;
    // The dialog acts as monitor, and run returns only when the import has ended.
    PriceListImport import(m_db, m_ui, this);
    m_result = import.run(fieldDefinitions(), o);
    setRunning(false);

    switch (m_result.outcome) {
    case ImportResult::Outcome::Imported:
    // After an import or a stop the dialog closes; otherwise nothing was written, and the details
    // are shown again for correction.
    case ImportResult::Outcome::Cancelled:
        accept();
        break;
    default:
        // Nothing was written: the settings can be put right and the import tried again.
        ProgressBar1->setValue(0);
        setDetailsShown(true);
        break;
    }
}

void TFImpList::BitBtn2Click()
{
    // While busy, the request is only noted; the import sees it at its next check, at most 256
    // lines later.
    if (Busy)
        AbortRequested = true;
    else
        QDialog::reject();
}

// Escape follows the same path, so it cannot close the dialog while an import runs.
void TFImpList::reject()
{
    BitBtn2Click();
}

void TFImpList::closeEvent(QCloseEvent *event)
{
    // Closing the window while busy asks the import to stop and keeps the window open.
    if (Busy) {
        AbortRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFImpList::status(const QString &text)
{
    StatusBar1->setText(text);
    // repaint draws at once, since the import blocks the event loop between monitor calls.
    StatusBar1->repaint();
}

void TFImpList::progress(qint64 done, qint64 total)
{
    // The byte position falls back when the import pass starts after the scan, so the clock
    // restarts and the estimate covers the import pass only.
    if (done < m_lastDone) { // the second pass over the file
        m_clock.restart();
        m_start = QDateTime::currentDateTime();
    }
    m_lastDone = done;
    // For example, 512 of 2048 bytes gives 250 of the bar's 1000 steps.
    ProgressBar1->setValue(total > 0 ? int(done * 1000 / total) : 0);
    LabelElaborati->setText(QString::number(done));
    LabelDaElaborare->setText(QString::number(total - done));
    // The end time shown is the start time plus the estimated total; nothing is shown while the
    // estimate is 0.
    const qint64 seconds = PriceListImport::EstimateTotalSeconds(done, total, m_clock.elapsed() / 1000);
    if (seconds > 0)
        LabelFine->setText(m_start.addSecs(seconds).time().toString(QStringLiteral("HH:mm:ss")));
}

bool TFImpList::cancelRequested()
{
    // Lets clicks on Interrompi and window closes reach their handlers during the blocking import.
    QCoreApplication::processEvents();
    return AbortRequested;
}

void TFImpList::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    // Only one picker is open at a time, and none while importing.
    if (row < 0 || row >= m_rows.size() || m_limits || Busy)
        return;
    const FieldRow &r = m_rows[row];
    auto *dlg = new TWScegliLimiti(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->FieldCaption = r.SignificatoCampo;
    // The picker uses columns counted from 0 and the grid counts from 1: Dal 5 becomes column 4.
    // The last column is never before the first.
    dlg->FirstColumn = qMax(0, r.Dal - 1);
    dlg->LastColumn = qMax(dlg->FirstColumn, r.Al - 1);
    dlg->DataFile = EditFile->text();
    dlg->FieldType = r.Tipo;
    dlg->ui = &m_ui;
    m_limits = dlg;
    m_limitsRow = row;
    // open does not block, so the row is updated later, in limitsClosed.
    connect(dlg, &QDialog::finished, this, &TFImpList::limitsClosed);
    dlg->open();
}

// Runs when the picker finishes, however it was closed, and copies its columns and type into the
// row as they are returned.
void TFImpList::limitsClosed()
{
    TWScegliLimiti *dlg = m_limits;
    m_limits = nullptr;
    if (!dlg || m_limitsRow < 0 || m_limitsRow >= m_rows.size())
        return;
    FieldRow &r = m_rows[m_limitsRow];
    const int first = dlg->firstColumn();
    const int last = dlg->lastColumn();
    r.Dal = first;
    r.Al = last;
    r.Tipo = dlg->chosenType();
    fillGrid();
    DBGrid1->setCurrentCell(m_limitsRow, ColCampo);
}

} // namespace pricelistimport
