#pragma once

#include <QDate>
#include <QString>

namespace core {

// The session values that article pricing and document recalculation read and
// write. The main window's session overrides every accessor to use its named
// values; this base keeps them in members with the session's defaults, for
// headless callers and tests.
class PriceSettings {
public:
    virtual ~PriceSettings() = default;

    // Price switches used when no customer price list is in force.
    virtual bool ScontiBase() { return m_scontiBase; }
    virtual void SetScontiBase(bool v) { m_scontiBase = v; }
    virtual bool ScontiExtra() { return m_scontiExtra; }
    virtual void SetScontiExtra(bool v) { m_scontiExtra = v; }
    virtual bool RicarichiExtra() { return m_ricarichiExtra; }
    virtual void SetRicarichiExtra(bool v) { m_ricarichiExtra = v; }
    virtual bool Promozioni() { return m_promozioni; }
    virtual void SetPromozioni(bool v) { m_promozioni = v; }
    virtual bool Precisione() { return m_precisione; }
    virtual void SetPrecisione(bool v) { m_precisione = v; }
    // Unit prices keep two decimals more than their currency.
    virtual bool DueDecimali() { return m_dueDecimali; }
    virtual void SetDueDecimali(bool v) { m_dueDecimali = v; }

    // The open document.
    // Kind of its type: above 0 for a type that is not a sale, so prices are costs.
    virtual int CFDoc() { return m_cfDoc; }
    virtual void SetCFDoc(int v) { m_cfDoc = v; }
    // Its line prices include VAT.
    virtual bool ScorporoIVA() { return m_scorporoIVA; }
    virtual void SetScorporoIVA(bool v) { m_scorporoIVA = v; }
    // Its customer.
    virtual QString CliDoc() { return m_cliDoc; }
    virtual void SetCliDoc(const QString &v) { m_cliDoc = v; }
    // Its running total, changed state and calculated state.
    virtual double TotIpo() { return m_totIpo; }
    virtual void SetTotIpo(double v) { m_totIpo = v; }
    virtual bool Modificato() { return m_modificato; }
    virtual void SetModificato(bool v) { m_modificato = v; }
    virtual bool Calcolato() { return m_calcolato; }
    virtual void SetCalcolato(bool v) { m_calcolato = v; }

    // Warn when a line's price is above its supplier list price.
    virtual bool cAlertPrezzoSup() { return m_alertPrezzoSup; }
    virtual void SetcAlertPrezzoSup(bool v) { m_alertPrezzoSup = v; }
    // The euro start date (DataEuro); invalid when the setting is no date.
    virtual QDate EuroStartDate() { return m_euroStart; }
    virtual void SetEuroStartDate(const QDate &v) { m_euroStart = v; }

    // Shows the running total as the document's effective total (after a
    // full recalculation); the main window puts it in its status bar.
    virtual void ShowEffectiveTotal() {}
    // The open document's lines were posted by a command as a whole (a full
    // recalculation): the running total is counted again from the lines when
    // the program is next idle, whether or not a line's values changed.
    virtual void LinesPosted() {}

private:
    bool m_scontiBase = true;
    bool m_scontiExtra = true;
    bool m_ricarichiExtra = true;
    bool m_promozioni = true;
    bool m_precisione = true;
    bool m_dueDecimali = true;
    int m_cfDoc = 0;
    bool m_scorporoIVA = false;
    QString m_cliDoc;
    double m_totIpo = 0;
    bool m_modificato = false;
    bool m_calcolato = false;
    bool m_alertPrezzoSup = true;
    QDate m_euroStart{2001, 1, 1};
};

} // namespace core
