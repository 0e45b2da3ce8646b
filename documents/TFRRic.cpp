/*
 * Holds three small modal dialogs that share one OK/cancel row builder. TFRRic recalculates the
 * open document's lines over a row range. On a non-spontaneous show it saves five session flags
 * and the customer list setting, switches that setting to the header's LISTINO, and fills its
 * controls. On hide, or on destruction while still shown, it restores what it saved. Its OK reads
 * the controls, asks about lines whose prices would change, may mark them as fixed, then
 * recalculates and accepts. TFDataDoc asks for a transformed document's date, and TFFixScad
 * assembles and validates one instalment date from day, month and year.
 */
#include "documents/TFRRic.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/Recalc.h"
#include "core/WorkingCopy.h"
#include "documents/Host.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/NumberBox.h"
#include "ui/DateEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace documents {

namespace {
// The OK button is left unconnected so each dialog wires its own validation, while cancel always
// rejects.
QHBoxLayout *okCancel(QDialog *d, QPushButton *&ok, QPushButton *&cancel, const QString &cancelText)
{
    ok = new QPushButton(d->style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), d);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    cancel = new QPushButton(d->style()->standardIcon(QStyle::SP_DialogCancelButton), cancelText, d);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // Without this, focus on cancel would let Enter reject instead of reaching the default OK.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
} // namespace

TFRRic::TFRRic(Host &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FRRic"));
    setWindowTitle(QStringLiteral("Ricalcolo documento"));
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *form = new QFormLayout;
    // Row numbers run from 0 to 999999 and step by 50 with the arrows.
    const auto spin = [this](const char *name) {
        auto *s = new ::ui::IntegerBox(this, m_host.ui());
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 999999);
        s->setSingleStep(50);
        return s;
    };
    DallaRiga = spin("DallaRiga");
    AllaRiga = spin("AllaRiga");
    const auto percent = [this](const char *name) {
        auto *s = new ui::NumberBox(this);
        s->setObjectName(QLatin1String(name));
        s->makePercent();
        s->setUserInteraction(m_host.ui());
        return s;
    };
    RicaricoGenerale = percent("RicaricoGenerale");
    ScontoGenerale = percent("ScontoGenerale");
    form->addRow(QStringLiteral("Dalla riga"), DallaRiga);
    form->addRow(QStringLiteral("Alla riga"), AllaRiga);
    form->addRow(QStringLiteral("Ricarico generale"), RicaricoGenerale);
    form->addRow(QStringLiteral("Sconto generale"), ScontoGenerale);
    auto *options = new QGroupBox(QStringLiteral("Opzioni di ricalcolo"), this);
    auto *optionsLayout = new QVBoxLayout(options);
    const auto check = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, options);
        c->setObjectName(QLatin1String(name));
        optionsLayout->addWidget(c);
        return c;
    };
    ScontiBase = check("ScontiBase", QStringLiteral("Sconti base"));
    ScontiExtra = check("ScontiExtra", QStringLiteral("Sconti extra"));
    RicarichiExtra = check("RicarichiExtra", QStringLiteral("Ricarichi extra"));
    Promozioni = check("Promozioni", QStringLiteral("Promozioni"));
    ScontiCliente = check("ScontiCliente", QStringLiteral("Sconti cliente"));
    Precisione = check("Precisione", QStringLiteral("Precisione"));
    auto *columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addWidget(options);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(columns);
    layout->addLayout(okCancel(this, BitBtn1, BitBtn2, QStringLiteral("&Annulla")));
    connect(BitBtn1, &QPushButton::clicked, this, &TFRRic::BitBtn1Click);
}

// Reads every control at the moment of the call, so OK recalculates with what is on screen,
// including values the list settings put there.
core::RecalcOptions TFRRic::options() const
{
    core::RecalcOptions o;
    o.scontiBase = ScontiBase->isChecked();
    o.scontiExtra = ScontiExtra->isChecked();
    o.ricarichiExtra = RicarichiExtra->isChecked();
    o.promozioni = Promozioni->isChecked();
    o.scontiCliente = ScontiCliente->isChecked();
    o.precisione = Precisione->isChecked();
    o.fromRiga = DallaRiga->value();
    o.toRiga = AllaRiga->value();
    o.ricaricoGenerale = RicaricoGenerale->value();
    o.scontoGenerale = ScontoGenerale->value();
    return o;
}

// If the dialog is destroyed while shown, FormHide still runs, so the session flags and the list
// setting are put back.
TFRRic::~TFRRic()
{
    if (m_shown)
        FormHide();
}

void TFRRic::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system (for example restoring a minimised window),
    // so only program-driven shows and hides save or restore state; m_shown keeps each from
    // running twice.
    if (!event->spontaneous() && !m_shown)
        FormShow();
}

void TFRRic::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous() && m_shown)
        FormHide();
}

void TFRRic::FormShow()
{
    m_shown = true;
    core::TDati &dati = m_host.dati();
    core::DocumentSession &s = m_host.session();
    m_lisCli = dati.LisCli();
    // Only five flags are saved; the customer-discount option has no session value and is never
    // restored.
    m_options[0] = s.ScontiBase();
    m_options[1] = s.ScontiExtra();
    m_options[2] = s.RicarichiExtra();
    m_options[3] = s.Promozioni();
    m_options[4] = s.Precisione();
    engine::Table &header = *dati.DocT00;
    // With no active header the list is empty, which selects the no-list branch below.
    const QString list = header.isActive() ? header.fieldByName(QStringLiteral("LISTINO")).asString() : QString();
    Panel1->setText(QStringLiteral("Listino cliente / fornitore : ") + list);
    ui::runUserAction(m_host.ui(), [&] { dati.SetLisCli(list); });
    engine::Table &lines = *m_host.tmp().Documento;
    double firstRicext = 0, firstScoext = 0;
    ui::runUserAction(m_host.ui(), [&] {
        // With no lines the row range keeps its previous values and both general percentages stay
        // at 0.
        if (!lines.isActive() || lines.isEmpty())
            return;
        lines.first();
        // RIGA is read as a number and truncated, so 12.0 becomes 12; the range spans the first
        // and last records in the table's current order, and the cursor is left on the last one.
        DallaRiga->setValue(int(lines.fieldByName(QStringLiteral("RIGA")).asFloat()));
        firstRicext = lines.fieldByName(QStringLiteral("RICEXT")).asFloat();
        firstScoext = lines.fieldByName(QStringLiteral("SCOEXT")).asFloat();
        lines.last();
        AllaRiga->setValue(int(lines.fieldByName(QStringLiteral("RIGA")).asFloat()));
    });
    // A list code of only spaces counts as no list.
    const bool withList = !list.trimmed().isEmpty();
    if (withList) {
        RicaricoGenerale->setValue(dati.LisRicaricoGenerale());
        ScontoGenerale->setValue(dati.LisScontoGenerale());
        ScontiBase->setChecked(dati.LisScontiBase());
        ScontiExtra->setChecked(dati.LisScontiExtra());
        RicarichiExtra->setChecked(dati.LisRicarichiExtra());
        Promozioni->setChecked(dati.LisPromozioni());
        ScontiCliente->setChecked(dati.LisScontiCliente());
        Precisione->setChecked(dati.LisPrecisione());
    } else {
        RicaricoGenerale->setValue(firstRicext);
        ScontoGenerale->setValue(firstScoext);
        ScontiBase->setChecked(s.ScontiBase());
        ScontiExtra->setChecked(s.ScontiExtra());
        RicarichiExtra->setChecked(s.RicarichiExtra());
        Promozioni->setChecked(s.Promozioni());
        ScontiCliente->setChecked(false);
        Precisione->setChecked(s.Precisione());
    }
    // With a list, the percentages and options come from the list and are locked; without one they
    // are editable. The row range stays editable in both cases.
    for (QWidget *w : std::initializer_list<QWidget *>{RicaricoGenerale, ScontoGenerale, ScontiBase, ScontiExtra,
                                                        RicarichiExtra, Promozioni, ScontiCliente, Precisione})
        w->setEnabled(!withList);
}

// Restores exactly what FormShow saved, undoing the list switch made for this dialog.
void TFRRic::FormHide()
{
    m_shown = false;
    core::DocumentSession &s = m_host.session();
    s.SetScontiBase(m_options[0]);
    s.SetScontiExtra(m_options[1]);
    s.SetRicarichiExtra(m_options[2]);
    s.SetPromozioni(m_options[3]);
    s.SetPrecisione(m_options[4]);
    ui::runUserAction(m_host.ui(), [this] { m_host.dati().SetLisCli(m_lisCli); });
}

void TFRRic::BitBtn1Click()
{
    const core::RecalcOptions o = options();
    engine::Table &lines = *m_host.tmp().Documento;
    engine::Table &header = *m_host.dati().DocT00;
    // The lines whose stored price or cost the recalculation would change are
    // named first: the person reprices them, or keeps them as fixed prices.
    QList<core::Recalc::PriceChange> changes;
    // If collecting the changes fails inside runUserAction, the click ends and the dialog stays
    // open.
    if (!ui::runUserAction(m_host.ui(), [&] { changes = m_host.recalc().PriceChanges(o, lines, header); }))
        return;
    if (!changes.isEmpty()) {
        platform::IUserInteraction *ui = m_host.ui();
        // Yes lets the recalculation reprice the lines, No marks them fixed first, and Cancel ends
        // the click. With no interaction object the answer is taken as No.
        const std::optional<bool> reprice =
            ui ? ui->askYesNoCancel(core::Recalc::PriceChangesQuestion(changes)) : std::optional<bool>(false);
        if (!reprice)
            return; // the dialog stays open; nothing is changed
        // If marking the lines as fixed fails, nothing is recalculated and the dialog stays open.
        if (!*reprice && !ui::runUserAction(m_host.ui(), [&] { keepAsFixed(changes); }))
            return;
    }
    // The outcome of the recalculation is kept in m_recalculated for the opener.
    ui::runUserAction(m_host.ui(), [&] { m_recalculated = m_host.recalc().RecalcDocument(o, lines); });
    accept();
}

void TFRRic::keepAsFixed(const QList<core::Recalc::PriceChange> &changes)
{
    engine::Table &lines = *m_host.tmp().Documento;
    // A set gives constant-time lookup while walking the lines, and repeated rowids collapse into
    // one.
    QSet<qint64> rows;
    for (const core::Recalc::PriceChange &c : changes)
        rows.insert(c.rowid);
    const engine::Bookmark current = lines.bookmark();
    for (lines.first(); !lines.eof(); lines.next()) {
        const engine::Record *r = lines.currentRecord();
        // Records with no current record, or whose rowid was not reported, are left unchanged.
        if (!r || !rows.contains(r->rowid))
            continue;
        lines.edit();
        lines.fieldByName(QStringLiteral("FIX")).setValue(true);
        lines.post();
    }
    // The cursor goes back to where it was only if that bookmark still exists after the edits.
    if (lines.bookmarkValid(current))
        lines.gotoBookmark(current);
}

// ---- transformed document's date ---------------------------------------------------

TFDataDoc::TFDataDoc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FDataDoc"));
    setWindowTitle(QStringLiteral("Data documento trasformato"));
    const auto date = [this](const char *name) {
        auto *d = new ui::DateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    DataOriginale = date("DataOriginale");
    DataOriginale->setReadOnly(true);
    DataConsigliata = date("DataConsigliata");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data documento originale"), DataOriginale);
    form->addRow(QStringLiteral("Data consigliata"), DataConsigliata);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancel(this, BitBtn1, BitBtn2, QStringLiteral("Annulla")));
    // The date as typed, or refused with the dialog still open.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (DataConsigliata->takenDate())
            accept();
        else
            DataConsigliata->setFocus();
    });
}

void TFDataDoc::setOriginalDate(const QDate &date)
{
    // An invalid original date is shown as 1 January 2000 rather than left empty.
    DataOriginale->setDate(date.isValid() ? date : QDate(2000, 1, 1));
}

QDate TFDataDoc::suggestedDate() const
{
    return DataConsigliata->date();
}

void TFDataDoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each program-driven show resets the suggestion to today, so a date typed on an earlier
    // opening is not kept.
    if (!event->spontaneous())
        DataConsigliata->setDate(platform::clock().today());
}

// ---- one instalment date -----------------------------------------------------------

TFFixScad::TFFixScad(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FFixScad"));
    setWindowTitle(QStringLiteral("Fissa scadenza"));
    const auto spin = [this](const char *name, int from, int to) {
        auto *s = new ::ui::IntegerBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(from, to);
        return s;
    };
    // The spin ranges bound each part on its own, so day 31 with month 4 gets past them and is
    // caught by the check on OK.
    Giorno = spin("Giorno", 1, 31);
    Mese = spin("Mese", 1, 12);
    Anno = spin("Anno", 1900, 9999);
    auto *box = new QGroupBox(QStringLiteral("Data scadenza"), this);
    auto *row = new QHBoxLayout(box);
    row->addWidget(Giorno);
    row->addWidget(Mese);
    row->addWidget(Anno);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(okCancel(this, BitBtn1, BitBtn2, QStringLiteral("&Annulla")));
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // A day that the month does not have is refused and the form stays
        // open, so the user can correct it or cancel and keep the earlier date.
        const QDate d(Anno->value(), Mese->value(), Giorno->value());
        if (!d.isValid()) {
            // Without an interaction object no warning appears, but focus still moves to the day.
            if (ui)
                ui->showWarning(QStringLiteral("Il giorno %1 non esiste nel mese %2/%3.")
                                    .arg(Giorno->value())
                                    .arg(Mese->value())
                                    .arg(Anno->value()));
            Giorno->setFocus();
            return;
        }
        date = d;
        accept();
    });
}

void TFFixScad::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a valid preset date fills the spins; otherwise they keep whatever values they already
    // hold.
    if (event->spontaneous() || !date.isValid())
        return;
    Giorno->setValue(date.day());
    Mese->setValue(date.month());
    Anno->setValue(date.year());
}

} // namespace documents
