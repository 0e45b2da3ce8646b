#include "accounting/TWSingolaReg.h"
#include "platform/DecimalRounding.h"

#include "accounting/TDM.h"
#include "core/Rounding.h"
#include "engine/MemTable.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "ui/DBEdit.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace accounting {

TWSingolaReg::TWSingolaReg(TDM &dm, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(ui)
{
    setObjectName(QStringLiteral("WSingolaReg"));
    setWindowTitle(QStringLiteral("Inserimento/Modifica registrazione"));
    AnnoReg = dm.period.yearText();
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    BN = button("BN", "&Nuova riga");
    BM = button("BM", "Modifica riga");
    BC = button("BC", "&Cancella riga");
    BS = button("BS", "&Salva");
    BA = button("BA", "&Annulla");
    BConto = button("BConto", "Conto...");
    Navigator = new ui::DBNavigator(this);
    Navigator->setVisibleButtons(ui::DBNavigator::MoveButtons);
    Navigator->setDataSource(dm.DSUnaReg);
    bar->addWidget(Navigator);
    bar->addStretch();
    BEsci = button("BEsci", "Esci senza salvare");
    layout->addLayout(bar);
    auto *current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("N° reg."), this));
    ENRegBol = new ui::DBEdit(this);
    ENRegBol->setObjectName(QStringLiteral("ENRegBol"));
    ENRegBol->setUserInteraction(ui);
    ENRegBol->setDataSource(dm.DSUnaReg);
    ENRegBol->setDataField(QStringLiteral("NRegBol"));
    ENRegBol->setMaximumWidth(90);
    current->addWidget(ENRegBol);
    current->addWidget(new QLabel(QStringLiteral("Data"), this));
    EData = new ui::DBDateEdit(this);
    EData->setObjectName(QStringLiteral("EData"));
    EData->setUserInteraction(ui);
    EData->setDataSource(dm.DSUnaReg);
    EData->setDataField(QStringLiteral("Data"));
    EData->setMaximumWidth(120);
    current->addWidget(EData);
    current->addStretch();
    layout->addLayout(current);
    Grid = new ui::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setUserInteraction(ui);
    Grid->setDataSource(dm.DSUnaReg);
    // Lines are started as "Nuova riga" starts them (numbered and balanced)
    // and stored as "Salva" stores them: the grid starts none of its own.
    Grid->setAllowsNewRows(false);
    Grid->setColumns({"NRiga", "Data", "ContoSottoconto", "Descrizione", "LookConto", "DFatt", "NFatt", "NProt", "Valuta",
                      "Dare", "Avere"},
                     {"Riga", "Data", "Conto", "Descrizione", "Descrizione SOTTOCONTO", "Data Doc.", "N. Doc.", "N. Prot.",
                      "Valuta", "Dare", "Avere"});
    layout->addWidget(Grid, 1);
    // Every column in sight, Dare and Avere included.
    const int widths[] = {40, 80, 90, 170, 170, 80, 70, 60, 45, 95, 95};
    for (int i = 0; i < int(std::size(widths)); ++i)
        Grid->setColumnWidth(i, widths[i]);
    auto *totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Totali"), this));
    LTotDare = new QLabel(this);
    LTotDare->setObjectName(QStringLiteral("LTotDare"));
    LTotAvere = new QLabel(this);
    LTotAvere->setObjectName(QStringLiteral("LTotAvere"));
    LTotDare->setMinimumWidth(110);
    LTotAvere->setMinimumWidth(110);
    LTotDare->setAlignment(Qt::AlignRight);
    LTotAvere->setAlignment(Qt::AlignRight);
    totals->addWidget(LTotDare);
    totals->addWidget(LTotAvere);
    layout->addLayout(totals);
    resize(1080, 420);
    connect(BN, &QPushButton::clicked, this, &TWSingolaReg::BNClick);
    connect(BM, &QPushButton::clicked, this, &TWSingolaReg::BMClick);
    connect(BC, &QPushButton::clicked, this, &TWSingolaReg::BCClick);
    connect(BS, &QPushButton::clicked, this, &TWSingolaReg::BSClick);
    connect(BA, &QPushButton::clicked, this, &TWSingolaReg::BAClick);
    connect(BConto, &QPushButton::clicked, this, &TWSingolaReg::BContoClick);
    connect(BEsci, &QPushButton::clicked, this, &TWSingolaReg::BEsciClick);
    connect(dm.TUnaReg, &engine::Dataset::dataSetChanged, this, &TWSingolaReg::showTotals);
    // The totals follow an amount as soon as it reaches its line, posted or not.
    connect(dm.TUnaReg, &engine::Dataset::recordChanged, this, &TWSingolaReg::showTotals);
    connect(dm.TUnaReg, &engine::Dataset::stateChanged, this, &TWSingolaReg::DataSource1StateChange);
    Grid->installEventFilter(this);
    // A cell is opened (by typing, F2, a double click, to paste) only on a
    // line that may be changed in place.
    Grid->canEditCell = [this](const QModelIndex &index) {
        ui::DatasetModel *model = Grid->datasetModel();
        if (index.row() != model->currentRow() && !model->moveToRow(index.row()))
            return false;
        return m_dm.TUnaReg->isEditing() || lineChangeAllowed(true);
    };
    // Tab out of the last column of a line being typed presses "Salva"
    // instead of wrapping to another line.
    Grid->tabPastLastColumn = [this]() {
        if (!m_dm.TUnaReg->isEditing())
            return false;
        QMetaObject::invokeMethod(this, &TWSingolaReg::BSClick, Qt::QueuedConnection);
        return true;
    };
    // Down on the last line being typed saves it, as "Salva" does, and
    // starts the next one, as "Nuova riga" does: lines are typed one after
    // the other. On a line only shown it starts nothing.
    Grid->downPastLastRow = [this]() {
        if (!m_dm.TUnaReg->isEditing())
            return false;
        if (saveLine())
            BNClick();
        return true;
    };
    // Ctrl+Delete on a line does what "Cancella riga" (and the Delete key) does.
    Grid->deleteRow = [this] { BCClick(); };
    DataSource1StateChange();
}

TWSingolaReg::~TWSingolaReg()
{
    m_dm.lineIncomplete = nullptr;
}

void TWSingolaReg::focusField(const QString &field)
{
    if (field == QLatin1String("NReg") && ENRegBol->isEnabled()) {
        ENRegBol->setFocus();
    } else if (field == QLatin1String("Data") && EData->isEnabled()) {
        EData->setFocus();
    } else {
        const int column = field == QLatin1String("NRiga") ? 0 : 2;
        ui::DatasetModel *model = Grid->datasetModel();
        const int row = model->currentRow();
        if (row >= 0)
            Grid->setCurrentIndex(model->index(row, column));
        Grid->setFocus();
    }
}

bool TWSingolaReg::lineChangeAllowed(bool later)
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (r.isEmpty())
        return true;
    if (r.fieldByName(QStringLiteral("IVAReg")).asInteger() != 0) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Questa scrittura non è modificabile in quanto stampata sul bollato."));
        return false;
    }
    const qint64 causale = r.fieldByName(QStringLiteral("Causale")).asInteger();
    if (!r.fieldByName(QStringLiteral("Fattura")).asBoolean() || causale == 8 || causale == 9 || causale == 0
        || !editVatDocument)
        return true;
    if (!later) {
        openVatDocument();
    } else if (!m_vatPending) {
        // Not inside the grid's opening of a cell: the lines may be rewritten.
        m_vatPending = true;
        QMetaObject::invokeMethod(this, [this]() {
            m_vatPending = false;
            if (isVisible() && !m_dm.TUnaReg->isEditing())
                openVatDocument();
        }, Qt::QueuedConnection);
    }
    return false;
}

void TWSingolaReg::openVatDocument()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    editVatDocument(int(r.fieldByName(QStringLiteral("NReg")).asInteger()),
                    int(r.fieldByName(QStringLiteral("Causale")).asInteger()), r.fieldByName(QStringLiteral("Data")).asDate(),
                    r.fieldByName(QStringLiteral("Valuta")).asString());
    showTotals();
}

void TWSingolaReg::DataSource1StateChange()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    const auto state = r.isActive() ? r.state() : engine::Dataset::State::Browse;
    const bool browsing = state != engine::Dataset::State::Edit && state != engine::Dataset::State::Insert;
    for (QPushButton *b : {BN, BM, BC})
        b->setEnabled(browsing);
    Navigator->setEnabled(browsing);
    for (QPushButton *b : {BS, BA, BConto})
        b->setEnabled(!browsing);
    // A changed line keeps its number and date; a new one may set them only
    // while it is the first registration of the year.
    const bool numberAndDate = state == engine::Dataset::State::Insert
                               && r.fieldByName(QStringLiteral("NReg")).asInteger() <= 1;
    ENRegBol->setEnabled(numberAndDate);
    EData->setEnabled(numberAndDate);
    if (browsing) {
        m_startedLine.reset();
        showTotals();
    }
}

QVariantList TWSingolaReg::lineValues() const
{
    const engine::MemTable &r = *m_dm.TUnaReg;
    QVariantList values;
    for (int i = 0; i < r.fieldCount(); ++i)
        if (!r.field(i).isCalculated())
            values << r.field(i).value();
    return values;
}

void TWSingolaReg::noteStartedLine()
{
    if (m_dm.TUnaReg->state() == engine::Dataset::State::Insert)
        m_startedLine = lineValues();
}

bool TWSingolaReg::lineUntouched() const
{
    if (!m_startedLine || m_dm.TUnaReg->state() != engine::Dataset::State::Insert)
        return false;
    return !Grid->isCellOpen() && !ENRegBol->isModified() && !EData->isModified() && lineValues() == *m_startedLine;
}

bool TWSingolaReg::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key on a line does what "Cancella riga" does.
    if (watched == Grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && (static_cast<QKeyEvent *>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        BCClick();
        return true;
    }
    // Escape on a line being added asks before the line is dropped.
    if (watched == Grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && m_dm.TUnaReg->state() == engine::Dataset::State::Insert) {
        if (m_ui && m_ui->askYesNo(QStringLiteral("Annullare la riga che si sta inserendo?")))
            BAClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TWSingolaReg::Totals TWSingolaReg::ComputeTotals()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    core::AmountSum dare(2, core::RoundRule::HalfAway), avere(2, core::RoundRule::HalfAway);
    // The line being typed counts with what it holds now.
    if (r.isEditing()) {
        dare.add(r.fieldByName(QStringLiteral("Dare")).asFloat());
        avere.add(r.fieldByName(QStringLiteral("Avere")).asFloat());
    }
    const int current = r.isEditing() ? -1 : r.recNo();
    for (int i = 1; i <= r.recordCount(); ++i) {
        if (r.isEditing() && r.state() == engine::Dataset::State::Edit && i == r.recNo())
            continue;
        const engine::Record *rec = r.recordAt(i);
        if (!rec)
            continue;
        dare.add(rec->values[size_t(r.fieldByName(QStringLiteral("Dare")).index())].toDouble());
        avere.add(rec->values[size_t(r.fieldByName(QStringLiteral("Avere")).index())].toDouble());
    }
    Q_UNUSED(current)
    return {dare.value(), avere.value()};
}

void TWSingolaReg::showTotals()
{
    const Totals t = ComputeTotals();
    LTotDare->setText(amountText(t.dare));
    LTotAvere->setText(amountText(t.avere));
}

QString TWSingolaReg::amountText(double v) const
{
    // Lire have no decimals; every other currency shows its cents.
    return Valuta == QLatin1String("LIT") ? platform::DecimalText(QLocale(QLocale::Italian), v, 0) : platform::MoneyText(v);
}

void TWSingolaReg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_before = m_dm.StoredState();
    // From now on a line left without its account (or number, date, line
    // number) is not posted: the person is sent back to the missing value.
    m_dm.lineIncomplete = [this](const QString &field) {
        QMetaObject::invokeMethod(this, [this, field]() { focusField(field); }, Qt::QueuedConnection);
    };
    engine::MemTable &r = *m_dm.TUnaReg;
    // Amounts as the totals show them: thousands separators, and the
    // currency's decimals (two for the euro, none for the lira).
    for (const char *name : {"Dare", "Avere"})
        r.fieldByName(QString::fromLatin1(name))
            .setDisplayFormat(Valuta == QLatin1String("LIT") ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"));
    if (NReg != 0) {
        const Totals t = ComputeTotals();
        showTotals();
        if (core::ToUnits(t.dare, 2, core::RoundRule::HalfAway) != core::ToUnits(t.avere, 2, core::RoundRule::HalfAway))
            BNClick();
        return;
    }
    try {
        r.append();
        r.fieldByName(QStringLiteral("Causale")).setValue(Causale);
        r.fieldByName(QStringLiteral("LibroIVA")).setValue(LibroIVA);
        r.fieldByName(QStringLiteral("Data")).setValue(DataReg);
        if (DataDoc.isValid())
            r.fieldByName(QStringLiteral("DFatt")).setValue(DataDoc);
        r.fieldByName(QStringLiteral("NFatt")).setValue(NFatt);
        r.fieldByName(QStringLiteral("NProt")).setValue(NProt);
        r.fieldByName(QStringLiteral("Valuta")).setValue(Valuta);
        r.fieldByName(QStringLiteral("NReg")).setValue(m_dm.LastRegistrationNumber(AnnoReg) + 1);
        r.fieldByName(QStringLiteral("NRiga")).setValue(1);
    } catch (const engine::EngineError &) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Errore nell'apertura della registrazione!"));
    }
    DataSource1StateChange(); // the line's number is known now
    noteStartedLine();
    showTotals();
    focusField(QStringLiteral("ContoSottoconto"));
}

void TWSingolaReg::BNClick()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (r.isEditing())
        return;
    qint64 nRiga = 0, nReg = 0;
    QString descr;
    if (!r.isEmpty()) {
        r.last();
        nRiga = r.fieldByName(QStringLiteral("NRiga")).asInteger();
        nReg = r.fieldByName(QStringLiteral("NReg")).asInteger();
        descr = r.fieldByName(QStringLiteral("Descrizione")).asString();
    }
    const Totals t = ComputeTotals();
    if (nReg == 0)
        nReg = m_dm.LastRegistrationNumber(AnnoReg) + 1;
    // The registration's document: that of its VAT lines when it has them
    // (the VAT document window may have changed it), else the window's.
    QDate dFatt = DataDoc;
    QString nFatt = NFatt, nProt = NProt;
    {
        const int fattura = r.fieldByName(QStringLiteral("Fattura")).index();
        const int dIdx = r.fieldByName(QStringLiteral("DFatt")).index();
        const int nIdx = r.fieldByName(QStringLiteral("NFatt")).index();
        const int pIdx = r.fieldByName(QStringLiteral("NProt")).index();
        for (int i = 1; i <= r.recordCount(); ++i) {
            const engine::Record *rec = r.recordAt(i);
            if (!rec || !rec->values[size_t(fattura)].toBool()
                || rec->values[size_t(nIdx)].toString().trimmed().isEmpty())
                continue;
            nFatt = rec->values[size_t(nIdx)].toString().trimmed();
            const QDate d = rec->values[size_t(dIdx)].toDate();
            if (d.isValid())
                dFatt = d;
            if (!rec->values[size_t(pIdx)].toString().trimmed().isEmpty())
                nProt = rec->values[size_t(pIdx)].toString().trimmed();
            break;
        }
    }
    r.append();
    r.fieldByName(QStringLiteral("NReg")).setValue(nReg);
    r.fieldByName(QStringLiteral("NRiga")).setValue(nRiga + 1);
    r.fieldByName(QStringLiteral("Data")).setValue(DataReg);
    r.fieldByName(QStringLiteral("Descrizione")).setValue(descr);
    if (dFatt.isValid())
        r.fieldByName(QStringLiteral("DFatt")).setValue(dFatt);
    r.fieldByName(QStringLiteral("NFatt")).setValue(nFatt);
    r.fieldByName(QStringLiteral("NProt")).setValue(nProt);
    r.fieldByName(QStringLiteral("Valuta")).setValue(Valuta);
    r.fieldByName(QStringLiteral("Causale")).setValue(Causale);
    r.fieldByName(QStringLiteral("LibroIVA")).setValue(LibroIVA);
    const double difference = core::RoundTo(t.dare - t.avere, 2, core::RoundRule::HalfAway);
    if (difference > 0)
        r.fieldByName(QStringLiteral("Avere")).setValue(difference);
    else if (difference < 0)
        r.fieldByName(QStringLiteral("Dare")).setValue(-difference);
    DataSource1StateChange(); // the line's number is known now
    noteStartedLine();
    showTotals();
    focusField(QStringLiteral("ContoSottoconto"));
}

void TWSingolaReg::BMClick()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (r.isEmpty() || r.isEditing())
        return;
    if (!lineChangeAllowed(false))
        return;
    r.edit();
}

void TWSingolaReg::BCClick()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (r.isEmpty())
        return;
    if (!m_ui || !m_ui->askYesNo(QStringLiteral("Confermi cancellazione riga corrente?")))
        return;
    // Only the line the person is on goes. A line being added is not among
    // the lines yet: dropping it is its deletion, and the line before it,
    // current once it is dropped, stays.
    if (r.state() == engine::Dataset::State::Insert) {
        r.cancel();
    } else {
        if (r.isEditing())
            r.cancel();
        if (r.isEmpty())
            return;
        if (r.fieldByName(QStringLiteral("IVAReg")).asInteger() != 0) {
            m_ui->showWarning(QStringLiteral("Non posso cancellare questa scrittura in quanto stampata sul bollato."));
            return;
        }
        r.remove();
    }
    showTotals();
    if (r.isEmpty()) {
        // Nothing left: the window closes and the books stay as they were
        // when it opened, as after "Esci senza salvare"; what "Salva" stored
        // meanwhile goes.
        if (m_storedHere && m_before && !m_dm.RestoreRegistration(*m_before) && !m_dm.ChangedMeanwhile())
            return;
        leaveUnsaved();
    }
}

void TWSingolaReg::BSClick()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (!r.isEditing())
        return;
    const bool adding = r.state() == engine::Dataset::State::Insert;
    if (!saveLine())
        return;
    if (adding && m_ui && m_ui->askYesNo(QStringLiteral("Vuoi inserire un'altra riga di partita doppia")))
        BNClick();
    else if (adding)
        close();
}

bool TWSingolaReg::saveLine()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (const std::optional<std::pair<QString, QString>> missing = TDM::MissingLineValue(r)) {
        if (m_ui)
            m_ui->showWarning(missing->second);
        focusField(missing->first);
        return false;
    }
    NReg = int(r.fieldByName(QStringLiteral("NReg")).asInteger());
    DataReg = r.fieldByName(QStringLiteral("Data")).asDate();
    try {
        r.post();
    } catch (const engine::EngineError &) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("La registrazione non è stata memorizzata correttamente."));
        return false;
    } catch (const engine::AbortException &) {
        return false;
    }
    showTotals();
    // "Salva" stores the registration as soon as its lines balance, so that
    // what the window shows is what is saved; an unbalanced one waits for its
    // balancing line and is stored at the latest when the window closes.
    const Totals t = ComputeTotals();
    if (t.dare != 0
        && core::ToUnits(t.dare, 2, core::RoundRule::HalfAway) == core::ToUnits(t.avere, 2, core::RoundRule::HalfAway)) {
        if (m_dm.SaveRegistration(std::nullopt, true)) {
            m_storedHere = true;
        } else if (m_dm.ChangedMeanwhile()) {
            // Printed or changed by another since it was read: what the
            // window holds can no longer be stored, and it leaves.
            leaveUnsaved();
            return false;
        }
    }
    return true;
}

void TWSingolaReg::BAClick()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (r.isEditing())
        r.cancel();
    showTotals();
}

void TWSingolaReg::BContoClick()
{
    engine::MemTable &r = *m_dm.TUnaReg;
    if (r.isEmpty() && !r.isEditing())
        return;
    if (!pickAccount || (!r.isEditing() && !lineChangeAllowed(false)))
        return;
    const auto csp = pickAccount(r.fieldByName(QStringLiteral("ContoSottoconto")).asString());
    if (!csp)
        return;
    if (!r.isEditing())
        r.edit();
    r.fieldByName(QStringLiteral("ContoSottoconto")).setValue(*csp);
    if (r.fieldByName(QStringLiteral("Fattura")).asBoolean() && m_ui) {
        const qint64 causale = r.fieldByName(QStringLiteral("Causale")).asInteger();
        m_ui->showWarning(causale == 1 || causale == 3
                              ? QStringLiteral("Queste operazioni IVA non verranno considerate nei libri IVA.")
                              : QStringLiteral("Se vuoi eseguire operazioni IVA hai utilizzato una causale errata."));
    }
}

void TWSingolaReg::BEsciClick()
{
    if (m_ui && !m_ui->askYesNo(QStringLiteral("Uscire senza salvare la registrazione?")))
        return;
    if (m_dm.TUnaReg->isEditing())
        m_dm.TUnaReg->cancel();
    // What "Salva" stored meanwhile goes: the books are as before the window.
    if (m_storedHere && m_before && !m_dm.RestoreRegistration(*m_before) && !m_dm.ChangedMeanwhile())
        return;
    leaveUnsaved();
}

void TWSingolaReg::leaveUnsaved()
{
    if (m_dm.TUnaReg->isEditing())
        m_dm.TUnaReg->cancel();
    m_storedHere = false;
    m_leaving = true;
    reject();
}

bool TWSingolaReg::tryClose()
{
    if (m_leaving)
        return true;
    engine::MemTable &r = *m_dm.TUnaReg;
    if (r.isEditing()) {
        // What is typed in an open cell reaches its line first; a refused
        // text stays in its cell, the refusal shown.
        if (!Grid->writeOpenCell())
            return false;
        // A line the window started and nobody typed into (the one Down or
        // "Salva" opens after the last) is dropped; any other holds the window.
        if (lineUntouched())
            r.cancel();
    }
    if (r.isEditing()) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Impossibile chiudere la finestra finché non si dà conferma/annullamento degli inserimenti/modifiche."));
        return false;
    }
    if (r.isEmpty())
        return true;
    // A line without its account (one the window was given so) is shown,
    // with the message and the focus on its account, before anything else.
    const int account = r.fieldByName(QStringLiteral("ContoSottoconto")).index();
    for (int i = 1; i <= r.recordCount(); ++i) {
        const engine::Record *rec = r.recordAt(i);
        if (!rec || !rec->values[size_t(account)].toString().trimmed().isEmpty())
            continue;
        r.setRecNo(i);
        if (m_ui)
            m_ui->showWarning(QStringLiteral("E' necessario inserire conto/sottoconto!"));
        focusField(QStringLiteral("ContoSottoconto"));
        return false;
    }
    // Nothing changed: nothing is written, so nothing another wrote or
    // printed since the window opened is written over.
    if (!m_dm.RegistrationChanged()) {
        m_saved = true;
        return true;
    }
    // An unbalanced registration is stored only once the person, shown its
    // totals and their difference, confirms it; otherwise the window stays,
    // with what was typed, to be balanced.
    const Totals t = ComputeTotals();
    if (core::ToUnits(t.dare, 2, core::RoundRule::HalfAway) != core::ToUnits(t.avere, 2, core::RoundRule::HalfAway)) {
        if (!m_ui)
            return false;
        const QString question = QStringLiteral("Attenzione. Scritture non a pareggio.\nTotale Dare %1, totale Avere %2: "
                                                "differenza %3.\nSalvare comunque la registrazione?")
                                     .arg(amountText(t.dare), amountText(t.avere),
                                          amountText(std::fabs(core::RoundTo(t.dare - t.avere, 2, core::RoundRule::HalfAway))));
        if (!m_ui->askWarningYesNo(question))
            return false;
    }
    if (!m_dm.SaveRegistration()) {
        // Printed or changed by another since it was read: nothing of the
        // window can be stored any more; it closes, the books as they are.
        if (m_dm.ChangedMeanwhile())
            m_leaving = true;
        return m_leaving;
    }
    m_saved = true;
    return true;
}

void TWSingolaReg::closeEvent(QCloseEvent *event)
{
    if (tryClose())
        event->accept();
    else
        event->ignore();
}

void TWSingolaReg::done(int r)
{
    if (!m_leaving && !m_saved && !tryClose())
        return;
    QDialog::done(r);
}

} // namespace accounting
