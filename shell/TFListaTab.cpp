/*
 * Browses one table in a dialog configured through public fields before it is shown. One
 * DataSource binds the Table to both the grid and the navigator. In select mode, OK returns the
 * values of ResultFields; in edit mode, records are added or changed through DetailForm and
 * deleted after a use check, with an optional report. FormShow and FormHide bracket each showing:
 * FormShow sets the filter, saves and switches the index and positions on KeyValue; FormHide
 * cancels pending edits, restores the index, clears the filter and closes the table unless
 * KeepTableOpen is set. m_shown keeps the two paired, including from the destructor. A printable
 * key typed in the grid opens an incremental search on the key field or, after '?', the second
 * field.
 */
#include "shell/TFListaTab.h"

#include "core/RecordUses.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "shell/TFSearch.h"
#include "ui/DBNavigator.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace shell {

const QString TFListaTab::SearchHint = QStringLiteral(
    "  Iniziare a digitare per avviare la ricerca - ? per avviare la ricerca sul secondo campo (es. RAGIONE SOCIALE)");

namespace {
// With autoDefault off, Enter in the grid does not press a panel button.
QPushButton *button(QWidget *parent, const char *name, const QString &text, QStyle::StandardPixmap icon)
{
    auto *b = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFListaTab::TFListaTab(platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_source(std::make_unique<engine::DataSource>())
{
    // FormCreate: the components and the defaults of the public fields.
    setObjectName(QStringLiteral("FListaTab"));
    setWindowTitle(QStringLiteral("Lista"));
    setSizeGripEnabled(true);
    // runDialog goes through RunModal for both the card and the search box, so this default can be
    // replaced.
    RunModal = [](QDialog &dialog) { return dialog.exec(); };

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    DBNavigator1 = new ui::DBNavigator(Panel1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator only moves; changes go through the panel buttons and the card.
    DBNavigator1->setVisibleButtons(ui::DBNavigator::MoveButtons);
    DBNavigator1->setUserInteraction(m_ui);
    DBNavigator1->setDataSource(m_source.get());
    DBNavigator1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    BitBtn3 = button(Panel1, "BitBtn3", QStringLiteral("Nuovo"), QStyle::SP_FileIcon);
    BitBtn4 = button(Panel1, "BitBtn4", QStringLiteral("Modifica"), QStyle::SP_FileDialogDetailedView);
    BitBtn5 = button(Panel1, "BitBtn5", QStringLiteral("Elimina"), QStyle::SP_TrashIcon);
    BitBtn6 = button(Panel1, "BitBtn6", QStringLiteral("Stampa"), QStyle::SP_FileDialogContentsView);
    BitBtn1 = button(Panel1, "BitBtn1", QStringLiteral("OK"), QStyle::SP_DialogOkButton);
    BitBtn2 = button(Panel1, "BitBtn2", QStringLiteral("Esci"), QStyle::SP_DialogCloseButton);
    // Only "Esci" is visible until FormShow picks the buttons for the mode.
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        b->setVisible(false);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addWidget(DBNavigator1);
    panel->addSpacing(8);
    for (QPushButton *b : {BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        panel->addWidget(b);
    panel->addStretch();
    panel->addWidget(BitBtn1);
    panel->addWidget(BitBtn2);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setUserInteraction(m_ui);
    DBGrid1->setDataSource(m_source.get());
    DBGrid1->setReadOnly(true); // no in-place editing: records change through the card
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Key presses reach eventFilter before the grid handles them.
    DBGrid1->installEventFilter(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusText = new QLabel(SearchHint, StatusBar1);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusBar1->addWidget(StatusText, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Inseriscinuovorecord1 = PopupMenu1->addAction(QStringLiteral("&Inserisci"));
    Inseriscinuovorecord1->setObjectName(QStringLiteral("Inseriscinuovorecord1"));
    Modificarecord1 = PopupMenu1->addAction(QStringLiteral("&Modifica"));
    Modificarecord1->setObjectName(QStringLiteral("Modificarecord1"));
    Cancellarecord1 = PopupMenu1->addAction(QStringLiteral("&Cancella"));
    Cancellarecord1->setObjectName(QStringLiteral("Cancellarecord1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFListaTab::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFListaTab::Inseriscinuovorecord1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFListaTab::Modificarecord1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFListaTab::Cancellarecord1Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TFListaTab::BitBtn6Click);
    connect(Inseriscinuovorecord1, &QAction::triggered, this, &TFListaTab::Inseriscinuovorecord1Click);
    connect(Modificarecord1, &QAction::triggered, this, &TFListaTab::Modificarecord1Click);
    connect(Cancellarecord1, &QAction::triggered, this, &TFListaTab::Cancellarecord1Click);
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TFListaTab::DBGrid1CellClick);
    // In select mode a double click chooses the row, as OK does.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click does nothing in edit mode or before FormShow has run.
        if (SelectMode && m_shown)
            BitBtn1Click();
    });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    resize(640, 420);
}

TFListaTab::~TFListaTab()
{
    // If the dialog is destroyed while still shown, the table's index, filter and open state are
    // restored anyway.
    if (m_shown)
        FormHide();
}

// ---- showing and hiding ------------------------------------------------------

void TFListaTab::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows do not reload, and m_shown prevents a second FormShow without a FormHide
    // in between.
    if (!event->spontaneous() && !m_shown)
        FormShow();
}

void TFListaTab::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && m_shown)
        FormHide();
}

void TFListaTab::FormShow()
{
    // The search hint appears only when a search field is configured.
    if (KeyFieldName.trimmed().isEmpty() && SecondFieldName.trimmed().isEmpty())
        StatusText->clear();
    else
        StatusText->setText(SearchHint);
    setWindowTitle(ListCaption);
    if (!Table) {
        ui::showError(m_ui, QStringLiteral("La lista non ha una tabella da mostrare."));
        // The reject is queued with a zero-delay timer because the dialog is in the middle of
        // being shown. m_shown stays false, so FormHide has nothing to undo.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // m_shown is set before anything below can fail, so FormHide restores whatever was changed.
    m_shown = true;
    m_source->setDataset(Table);

    // Reset so that a previous showing's filter is not passed on to the search box.
    m_filter = {};
    if (!FilterText.isEmpty()) {
        try {
            m_filter = ListFilter::parse(Table->tableDef(), FilterText);
        } catch (const engine::EngineError &e) {
            // A filter that cannot be read shows nothing rather than everything.
            ui::showError(m_ui, e.message());
            m_filter = {QStringLiteral("0"), {}};
        }
        Table->setCondition(m_filter.sql, m_filter.params);
        // m_filterSet tells FormHide to clear the condition. Without FilterText, the table's
        // condition is left untouched.
        m_filterSet = true;
    }

    ui::runUserAction(m_ui, [this] {
        if (!KeepTableOpen)
            Table->open();
        Table->disableControls();
        // The destructor re-enables controls however the lambda ends, exceptions included.
        struct Resume {
            engine::Table *t;
            ~Resume() { t->enableControls(); }
        } resume{Table};

        DBGrid1->setColumns(ColumnFields, ColumnTitles);

        if (SelectMode) {
            PrepareSelectMode();
            BitBtn1->setVisible(true);
            for (QPushButton *b : {BitBtn3, BitBtn4, BitBtn5, BitBtn6})
                b->setVisible(false);
        } else {
            PrepareEditMode();
            BitBtn1->setVisible(false);
            BitBtn3->setVisible(true);
            BitBtn4->setVisible(true);
            BitBtn5->setVisible(true);
            // The print button appears when a report name is set, but is enabled only with a
            // ReportWizard.
            BitBtn6->setVisible(!ReportName.trimmed().isEmpty());
            BitBtn6->setEnabled(bool(ReportWizard));
        }

        m_savedIndexName = Table->indexName();
        // With no named index, the field list is saved instead so FormHide can restore it. For
        // example, fields CODICE and NOME are saved as "CODICE;NOME".
        m_savedIndexFields = m_savedIndexName.isEmpty() ? Table->indexFields().join(QLatin1Char(';')) : QString();
        Table->setIndexName(KeyIndexName);
        // Positions on KeyValue only when a key field is set, the value is valid and the table is
        // open.
        if (!KeyFieldName.trimmed().isEmpty() && KeyValue.isValid() && Table->isActive())
            Table->findKey({KeyValue});
    });
    fitWidth();
    DBGrid1->setFocus();
}

void TFListaTab::fitWidth()
{
    int columns = 0;
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        columns += DBGrid1->columnWidth(c);
    const int buttons = Panel1->sizeHint().width();
    // For example, columns totalling 500 and a 420-pixel button row give max(420, 547) = 547,
    // which is then capped at the screen's available width.
    int width = std::max(buttons, columns + 47);
    if (const QScreen *s = screen())
        width = std::min(width, s->availableGeometry().width());
    resize(width, height());
}

void TFListaTab::FormHide()
{
    // Cleared first, so hideEvent and the destructor do not run FormHide a second time.
    m_shown = false;
    if (!Table)
        return;
    // A pending insert or edit is cancelled before the index is switched back.
    cancelPending();
    ui::runUserAction(m_ui, [this] {
        // Restores whichever form was saved: the field list when there was no named index,
        // otherwise the index name.
        if (!m_savedIndexFields.isEmpty())
            Table->setIndexFieldNames(m_savedIndexFields);
        else
            Table->setIndexName(m_savedIndexName);
    });
    if (m_filterSet) {
        ui::runUserAction(m_ui, [this] { Table->clearCondition(); });
        m_filterSet = false;
    }
    if (!KeepTableOpen)
        Table->close();
    // Detaches the grid and navigator from the table.
    m_source->setDataset(nullptr);
}

void TFListaTab::PrepareSelectMode()
{
    // The custom popup is used only when SelectPopup is set. With the default policy, the
    // customContextMenuRequested handlers never fire.
    setContextMenuPolicy(SelectPopup ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    DBGrid1->setContextMenuPolicy(SelectPopup ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void TFListaTab::PrepareEditMode()
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::DefaultContextMenu);
}

// ---- records -----------------------------------------------------------------

bool TFListaTab::hasRecord() const
{
    return Table && Table->isActive() && !Table->isEmpty();
}

void TFListaTab::Inseriscinuovorecord1Click()
{
    // Inserting needs an open table and a card; an empty table is allowed.
    if (!Table || !Table->isActive() || !cardAvailable())
        return;
    const bool withKey = !KeyFieldName.trimmed().isEmpty();
    if (AskCodeOnInsert && withKey) {
        // Without a user interaction there is nothing to ask, so the insert is dropped as if
        // cancelled.
        const std::optional<QString> typed =
            m_ui ? m_ui->askInput(QStringLiteral("Codice"), QStringLiteral("Codice"), QString()) : std::nullopt;
        if (!typed)
            return;
        // The code is upper-cased; one containing '%' is passed as a pattern to Dati's
        // NextCodeByPattern.
        QString code = core::UpCaseText(*typed);
        if (code.contains(QLatin1Char('%'))) {
            if (!Dati) {
                ui::showError(m_ui, QStringLiteral("Impossibile calcolare il prossimo codice."));
                return;
            }
            code = Dati->NextCodeByPattern(KeyFieldName, Table->tableName(), code);
        }
        // A record with a blank key could be neither found nor told apart.
        if (code.trimmed().isEmpty()) {
            if (m_ui)
                m_ui->showWarning(QStringLiteral("Il codice non può essere vuoto: nessuna scheda inserita."));
            return;
        }
        bool exists = false;
        if (!ui::runUserAction(m_ui, [&] {
                // The search switches the table to KeyIndexName, and it stays there until FormHide
                // restores the saved index.
                Table->setIndexName(KeyIndexName);
                exists = Table->findKey({code});
            }))
            return;
        // A duplicate code stops the insert before any record is appended.
        if (exists) {
            if (m_ui)
                m_ui->showMessage(QStringLiteral("Codice già inserito."));
            return;
        }
        // Appends, then writes the key. If either step fails, the half-made record is cancelled.
        if (!ui::runUserAction(m_ui, [&] {
                Table->append();
                Table->fieldByName(KeyFieldName).setAsString(code);
            })) {
            cancelPending();
            return;
        }
    } else {
        // The new, empty record gets no calculated values while it is appended.
        const bool autoCalc = Table->autoCalcFields();
        Table->setAutoCalcFields(false);
        const bool appended = ui::runUserAction(m_ui, [this] { Table->append(); });
        Table->setAutoCalcFields(autoCalc);
        if (!appended) {
            cancelPending();
            return;
        }
    }
    showDetail();
}

void TFListaTab::Modificarecord1Click()
{
    if (!hasRecord() || !cardAvailable())
        return;
    // If the edit cannot begin, any edit state left behind is cancelled.
    if (!ui::runUserAction(m_ui, [this] { Table->edit(); })) {
        cancelPending();
        return;
    }
    showDetail();
}

bool TFListaTab::cardAvailable()
{
    if (DetailForm)
        return true;
    ui::showError(m_ui, QStringLiteral("Questa lista non ha una scheda in cui inserire o modificare i record."));
    return false;
}

int TFListaTab::runDialog(QDialog &dialog)
{
    // Falls back to exec when RunModal has been emptied.
    return RunModal ? RunModal(dialog) : dialog.exec();
}

void TFListaTab::showDetail()
{
    if (DetailForm) {
        // The card reports what goes wrong inside it; what keeps it from
        // being shown at all is said here. Either way the row is cancelled below.
        try {
            // The card's result is ignored: what happens to the record is settled by the cancel
            // below.
            runDialog(*DetailForm);
        } catch (const engine::EngineError &e) {
            ui::showError(m_ui, QStringLiteral("Impossibile aprire la scheda del record: %1").arg(e.message()));
        } catch (const std::exception &e) {
            qWarning("Scheda del record non aperta: %s", e.what());
            ui::showError(m_ui, QStringLiteral("Impossibile aprire la scheda del record: errore interno del programma."));
        }
    }
    // Anything the card left unposted is discarded. A posted record is no longer editing, so this
    // does nothing to it.
    cancelPending();
    DBGrid1->setFocus();
}

void TFListaTab::cancelPending()
{
    if (Table && Table->isEditing())
        ui::runUserAction(m_ui, [this] { Table->cancel(); });
}

void TFListaTab::Cancellarecord1Click()
{
    // Deleting needs a user interaction, since the user has to confirm.
    if (!hasRecord() || !m_ui)
        return;
    // A record in use is refused, naming its uses, before the delete is asked.
    QString refusal;
    // A non-empty text means the row is in use. If computing it fails, the delete is dropped.
    if (!ui::runUserAction(m_ui, [this, &refusal] { refusal = core::RecordUses::RowDeleteRefusal(*Table); }))
        return;
    if (!refusal.isEmpty()) {
        m_ui->showWarning(refusal);
        return;
    }
    if (!m_ui->askWarningYesNo(QStringLiteral("Vuoi cancellare la scheda selezionata?")))
        return;
    ui::runUserAction(m_ui, [this] { Table->remove(); });
}

void TFListaTab::BitBtn1Click()
{
    // ResultValues gets one entry per name in ResultFields, in order. A missing field, or no
    // record, gives a null QVariant in its place.
    ResultValues.clear();
    const bool record = hasRecord();
    for (const QString &name : ResultFields) {
        QVariant value;
        if (record) {
            if (const engine::Field *f = Table->findField(name))
                value = f->value();
        }
        ResultValues << value;
    }
    accept();
}

void TFListaTab::BitBtn6Click()
{
    if (Table && ReportWizard)
        ReportWizard(*Table, ReportName);
}

// ---- grid --------------------------------------------------------------------

bool TFListaTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift and keypad are ignored so capitals and keypad digits count; combinations with Ctrl
        // or Alt go on to the grid.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString text = key->text();
        // Only one printable character, not DEL, starts a search; other keys keep their grid
        // behaviour.
        if (mods == Qt::NoModifier && text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127) {
            DBGrid1KeyPress(text[0]);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFListaTab::DBGrid1KeyPress(QChar key)
{
    // TFSearch::IsOpen prevents a second search box from opening over one already shown.
    if (KeyFieldName.trimmed().isEmpty() || key.unicode() < 32 || TFSearch::IsOpen() || !Table
        || !Table->isActive())
        return;
    ui::runUserAction(m_ui, [&] {
        TFSearch box(*Table, KeyIndexName, KeyFieldName, SecondIndexName, SecondFieldName, m_filter.sql,
                     m_filter.params, this);
        // Codes are made in capitals: what is typed is searched in capitals too.
        box.UpperCaseInput = true;
        // The typed key becomes the first character of the search.
        box.setStartText(QString(key));
        if (runDialog(box) != QDialog::Accepted)
            return;
        const QString text = box.text();
        // A text starting with '?' searches the second field without the '?': "?ABC" looks for
        // "ABC" in SecondFieldName. With no second index, nothing is searched.
        if (!text.startsWith(QLatin1Char('?'))) {
            // The chosen index stays set after the search, so browsing follows it.
            Table->setIndexName(KeyIndexName);
            TFSearch::FindNearestText(*Table, KeyFieldName, {}, text);
        } else if (!SecondIndexName.trimmed().isEmpty()) {
            Table->setIndexName(SecondIndexName);
            TFSearch::FindNearestText(*Table, SecondFieldName, {}, text.mid(1));
        }
    });
    DBGrid1->setFocus();
}

void TFListaTab::DBGrid1CellClick(const QModelIndex &index)
{
    // A click on an editable boolean cell toggles it with its own edit and post. It is ignored
    // while the table is editing, so a pending change is not posted by accident.
    const engine::Field *f = DBGrid1->datasetModel()->fieldAt(index.column());
    if (!f || f->type() != engine::FieldType::Boolean || f->isCalculated() || f->isReadOnly() || !hasRecord()
        || Table->isEditing())
        return;
    const QString name = f->name();
    // If the edit, toggle or post fails, the record is returned from edit state.
    if (!ui::runUserAction(m_ui, [this, &name] {
            Table->edit();
            engine::Field &field = Table->fieldByName(name);
            field.setAsBoolean(!field.asBoolean());
            Table->post();
        }))
        cancelPending();
}

} // namespace shell
