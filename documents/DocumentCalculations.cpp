// The open document's totals and calculation commands: the running and
// effective totals, the selection totals, the recalculation, the whole
// document totalled into one line and the merge of equal lines.
#include "documents/CommandRows.h"
#include "documents/DocumentCommands.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/Recalc.h"
#include "core/Util.h"
#include "core/VatInclusion.h"
#include "core/WorkingCopy.h"
#include "documents/TFRRic.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"

#include <QLabel>

namespace documents {

using engine::Dataset;
using engine::Field;
using commandrows::number;
using commandrows::set;
using commandrows::Still;
using commandrows::text;
using commandrows::UncheckedRemovals;
using commandrows::ControlsOff;

// ---- totals --------------------------------------------------------------------------

double DocumentCommands::ConvertVatInclusion(const QString &vatCode, bool fromInclusive, bool toInclusive, double amount)
{
    return core::ConvertVatInclusion(m_host.dati().database(), vatCode, fromInclusive, toInclusive, amount);
}

bool DocumentCommands::IsEuroDate(const QDate &date)
{
    return core::IsEuroDate(date, m_host.session().EuroStartDate());
}

QString DocumentCommands::TotalText() const
{
    return m_totalPanel->text();
}

QString DocumentCommands::TotalLabel() const
{
    return m_labelPanel->text();
}

void DocumentCommands::ShowHypotheticalTotal()
{
    engine::Table &h = *m_host.dati().DocT00;
    QDate date = platform::clock().today();
    if (m_host.session().NrInt() >= 0 && h.isActive() && !h.isEmpty() && !h.fieldByName(QStringLiteral("DATA")).isNull())
        date = h.fieldByName(QStringLiteral("DATA")).asDate();
    m_labelPanel->setText(QStringLiteral("Totale ipotetico del documento"));
    m_totalPanel->setText(core::FormatDocumentTotal(m_host.session().TotIpo(), IsEuroDate(date)));
}

void DocumentCommands::ShowEffectiveTotal()
{
    ShowHypotheticalTotal();
    m_labelPanel->setText(QStringLiteral("Totale effettivo del documento"));
}

void DocumentCommands::TotalizzaSelezioneConDistintaExecute()
{
    TotalizeSelection(true);
}

void DocumentCommands::TotalizzaSelezioneSenzaDistintaExecute()
{
    TotalizeSelection(false);
}

void DocumentCommands::TotalizeSelection(bool withBillOfMaterials)
{
    const QList<qint64> ids = selectedRowIds();
    if (ids.isEmpty())
        return;
    engine::Table &d = *m_host.tmp().Documento;
    QString vat, csp;
    bool vatSeen = false, cspSeen = false;
    double total = 0, raee = 0, cost = 0;
    {
        Still still(d);
        for (qint64 id : ids) {
            if (!locateRowid(d, id))
                continue;
            const QString v = text(d, "IVA").trimmed();
            if (!vatSeen) {
                if (!v.isEmpty()) {
                    vat = v;
                    vatSeen = true;
                }
            } else if (v != vat) {
                main().ShowWarning(QStringLiteral("Aliquote IVA diverse. Impossibile accorpare."));
                return;
            }
            const QString c = text(d, "CSP").trimmed();
            if (!cspSeen) {
                if (!c.isEmpty()) {
                    csp = c;
                    cspSeen = true;
                }
            } else if (c != csp) {
                main().ShowWarning(QStringLiteral("Partite contabili diverse. Impossibile accorpare."));
                return;
            }
            total += number(d, "PREZZO2");
            raee += number(d, "QTA") * number(d, "RAEE");
            cost += number(d, "QTA") * number(d, "COSTUNI");
        }
        for (qint64 id : ids) {
            if (!locateRowid(d, id))
                continue;
            d.edit();
            set(d, "NOCALC", true);
            set(d, "NOPRINT", !withBillOfMaterials);
            d.post();
        }
    }
    engine::Table &h = *m_host.dati().DocT00;
    const QString job = PositionHeader() ? text(h, "CCOMMESSA") : QString();
    appendLine([&](Dataset &l) {
        set(l, "AUTOINC", -1);
        set(l, "STATO", QStringLiteral("I"));
        set(l, "LISTEST", QStringLiteral("Fuori listino"));
        set(l, "LISTINO", QStringLiteral("Fuori listino"));
        set(l, "CODART", QVariant());
        set(l, "CODARTF", QStringLiteral("Fuori listino"));
        set(l, "CODFORN", QVariant());
        set(l, "DESCRIZION", QStringLiteral("TOTALE A CORPO"));
        set(l, "UM", QStringLiteral("AC"));
        set(l, "QTA", 1);
        set(l, "NPEZZI", 1);
        for (const char *f : {"RICEXT", "SCOEXT", "SCONTO1", "RICARICO"})
            set(l, f, 0);
        set(l, "IVA", vat);
        set(l, "FIX", true);
        set(l, "IMP", false);
        set(l, "CCOMMESSA", job);
        set(l, "NOTE", QVariant());
        set(l, "PREZZO", total);
        set(l, "PREZZO1", total);
        set(l, "PREZZO2", total);
        set(l, "CSP", csp);
        set(l, "COSTUNI", cost);
        set(l, "COSTTOT", cost);
        set(l, "RAEE", raee);
    });
}

// ---- calculations -------------------------------------------------------------------------

void DocumentCommands::CalcoliDocumentoExecute()
{
    if (!DocumentNeeded() || !PositionHeader())
        return;
    if (IsDocumentReadOnly()) {
        main().ShowWarning(QStringLiteral("Impossibile ricalcolare il documento."));
        return;
    }
    TFRRic dialog(m_host, &main());
    m_host.run(dialog);
    PositionHeader();
}

void DocumentCommands::CalculateTotals()
{
    if (!DocumentNeeded() || !PositionHeader())
        return;
    if (IsDocumentReadOnly()) {
        main().ShowWarning(QStringLiteral("Impossibile ricalcolare il documento."));
        return;
    }
    ui::runUserAction(m_host.ui(),
                      [this] { m_host.recalc().CalculateTotals(*m_host.tmp().Documento, *m_host.dati().DocT00); });
    PositionHeader();
}

void DocumentCommands::CalcoliTotalizzaRigheExecute()
{
    if (!DocumentNeeded() || !PositionHeader())
        return;
    engine::Table &h = *m_host.dati().DocT00;
    // The totals as the last recalculation left them, saved or not.
    const core::WorkingTotals &working = m_host.dati().workingTotals();
    const auto total = [&](const char *f) { return working.Value(h, QLatin1String(f)); };
    const auto slotEmpty = [&](const char *f) {
        const QString v = total(f).toString().trimmed();
        return v.isEmpty() || v == QLatin1String("0");
    };
    if (!slotEmpty("ALIVA2") || !slotEmpty("ALIVA3")) {
        main().ShowWarning(QStringLiteral("Impossibile totalizzare il documento perchè sono presenti\raliquote IVA differenti"));
        return;
    }
    // The lines changed since the last recalculation: its totals no longer hold.
    if (total("IMPONIBILE").toDouble() == 0 || total("TOTALE").toDouble() == 0 || !m_host.session().Calcolato()) {
        main().ShowWarning(QStringLiteral("Impossibile totalizzare il documento perchè\rnon è stato eseguito il ricalcolo"));
        return;
    }
    core::TDatiTmp &tmp = m_host.tmp();
    engine::Table &d = *tmp.Documento;
    QString csp;
    bool first = true, mixed = false;
    double raee = 0, cost = 0;
    {
        Still still(d);
        for (d.first(); !d.eof(); d.next()) {
            const QString c = text(d, "CSP").trimmed();
            if (first) {
                csp = c;
                first = false;
            } else if (!c.isEmpty() && c != csp) {
                mixed = true;
            }
            raee += number(d, "QTA") * number(d, "RAEE");
            cost += number(d, "COSTTOT");
        }
    }
    if (mixed) {
        main().ShowWarning(QStringLiteral("Impossibile totalizzare il documento perchè sono presenti\rpartite contabili diverse"));
        return;
    }
    if (!m_host.ui()->askYesNo(QStringLiteral("La funzione totalizzatrice cancellerà il documento esistente.  Vuoi procedere?")))
        return;
    QString vat = total("ALIVA1").toString();
    if (vat.contains(QLatin1Char('%')))
        vat = vat.trimmed().chopped(1);
    engine::MemTable &clip = *tmp.Clip;
    clip.close();
    clip.open();
    clip.emptyTable();
    double riga = 0;
    {
        Still still(d);
        for (d.first(); !d.eof(); d.next()) {
            if (text(d, "CODARTF").trimmed() != QLatin1String("Commento"))
                continue;
            clip.append();
            copyLine(d, clip, {});
            riga += 100;
            set(clip, "AUTOINC", -1);
            set(clip, "STATO", QStringLiteral("I"));
            set(clip, "RIGA", riga);
            clip.post();
        }
    }
    const double amount = (m_host.session().ScorporoIVA() ? total("TOTALE") : total("IMPONIBILE")).toDouble();
    clip.append();
    set(clip, "RIGA", riga + 100);
    set(clip, "AUTOINC", -1);
    set(clip, "STATO", QStringLiteral("I"));
    set(clip, "LISTEST", QStringLiteral("Fuori listino"));
    set(clip, "LISTINO", QStringLiteral("Fuori listino"));
    set(clip, "CODARTF", QStringLiteral("Fuori listino"));
    set(clip, "DESCRIZION", QStringLiteral("TOTALE DOCUMENTO"));
    set(clip, "UM", QStringLiteral("NR"));
    set(clip, "QTA", 1);
    set(clip, "NPEZZI", 1);
    for (const char *f : {"RICEXT", "SCOEXT", "SCONTO1", "RICARICO"})
        set(clip, f, 0);
    set(clip, "IVA", vat);
    set(clip, "FIX", true);
    set(clip, "IMP", false);
    set(clip, "CCOMMESSA", text(h, "CCOMMESSA"));
    set(clip, "PREZZO", amount);
    set(clip, "PREZZO1", amount);
    set(clip, "PREZZO2", amount);
    set(clip, "CSP", csp);
    set(clip, "COSTUNI", cost);
    set(clip, "COSTTOT", cost);
    set(clip, "RAEE", raee);
    clip.post();
    replaceLinesWithClip({QStringLiteral("AUTOINC"), QStringLiteral("STATO")}, true);
}

void DocumentCommands::replaceLinesWithClip(const QStringList &skip, bool keepNumbers)
{
    core::TDatiTmp &tmp = m_host.tmp();
    engine::Table &d = *tmp.Documento;
    engine::MemTable &clip = *tmp.Clip;
    {
        const UncheckedRemovals unchecked(tmp);
        const ControlsOff still(d);
        d.first();
        while (!d.isEmpty()) {
            try {
                d.remove();
            } catch (const engine::AbortException &) {
            }
            d.first();
        }
        for (clip.first(); !clip.eof(); clip.next()) {
            d.append();
            copyLine(clip, d, skip);
            if (!keepNumbers)
                set(d, "RIGA", nextLineNumber());
            d.post();
        }
    }
    clip.close();
    markChanged();
    ShowHypotheticalTotal();
}

void DocumentCommands::CalcoliAccorpaDocumentoExecute()
{
    if (!DocumentNeeded())
        return;
    if (!m_host.ui()->askYesNo(QStringLiteral("La funzione di accorpamento cancellerà il documento esistente.  Vuoi procedere?")))
        return;
    core::TDatiTmp &tmp = m_host.tmp();
    engine::MemTable &clip = *tmp.Clip;
    clip.close();
    clip.open();
    clip.emptyTable();
    tmp.MergeIntoClip(*tmp.Documento, true);
    replaceLinesWithClip({QStringLiteral("AUTOINC"), QStringLiteral("STATO")}, true);
}

} // namespace documents
