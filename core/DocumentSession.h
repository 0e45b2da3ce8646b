#pragma once

#include "core/PriceSettings.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

namespace core {

class TPropertyList;
class TVarObject;

// The open document as the main window's session values describe it, and the
// few things the document routines show on the main window. The values live
// in the session's named-value store (the main window hands its own store in),
// under the same keys the session uses, so plug-ins see the same values. A
// key that holds nothing reads as its default instead of failing.
//
// It is also the price settings that article pricing and the recalculation
// read and write, so all of them share one set of values.
class DocumentSession : public PriceSettings {
public:
    // What the main window shows for the open document; each hook may be empty.
    struct Window {
        QString applicationTitle = QStringLiteral("Tarvello");
        std::function<void(const QString &)> setCaption;
        // Shows TotIpo as the running total ("Totale ipotetico del documento")
        // or as the document's computed total ("Totale effettivo del documento").
        std::function<void()> showHypotheticalTotal;
        std::function<void()> showEffectiveTotal;
        std::function<void(bool)> setLinesGridVisible;
        // The action "Trasforma documento" enabled, "Imposta sola lettura" ticked.
        std::function<void(bool)> setTransformEnabled;
        std::function<void(bool)> setReadOnlyChecked;
    };

    explicit DocumentSession(TPropertyList &values) : m_values(values) {}

    TPropertyList &values() const { return m_values; }
    Window window;

    // The open document.
    int NrInt() const { return intValue("NrInt", -1); }
    void SetNrInt(int v) { set("NrInt", v); }
    QString TipoDoc() const { return text("TipoDoc"); }
    void SetTipoDoc(const QString &v) { set("TipoDoc", v); }
    QString DescDoc() const { return text("DescDoc"); }
    void SetDescDoc(const QString &v) { set("DescDoc", v); }
    int CFDoc() override { return intValue("CFDoc", 0); }
    void SetCFDoc(int v) override { set("CFDoc", v); }
    QString NrDoc() const { return text("NrDoc"); }
    void SetNrDoc(const QString &v) { set("NrDoc", v); }
    QString AnnoDoc() const { return text("AnnoDoc"); }
    void SetAnnoDoc(const QString &v) { set("AnnoDoc", v); }
    QString CliDoc() override { return text("CliDoc"); }
    void SetCliDoc(const QString &v) override { set("CliDoc", v); }
    bool ScorporoIVA() override { return flag("ScorporoIVA", false); }
    void SetScorporoIVA(bool v) override { set("ScorporoIVA", v); }
    QString NomeFile() const { return text("NomeFile"); }
    void SetNomeFile(const QString &v) { set("NomeFile", v); }
    QString ControPartita() const { return text("ControPartita"); }
    void SetControPartita(const QString &v) { set("ControPartita", v); }
    double TotIpo() override { return number("TotIpo", 0); }
    void SetTotIpo(double v) override { set("TotIpo", v); }
    bool Modificato() override { return flag("Modificato", false); }
    void SetModificato(bool v) override { set("Modificato", v); }
    bool Calcolato() override { return flag("Calcolato", false); }
    void SetCalcolato(bool v) override { set("Calcolato", v); }

    // Workstation options the document routines read.
    bool DueDecimali() override { return flag("DueDecimali", true); }
    void SetDueDecimali(bool v) override { set("DueDecimali", v); }
    QString cIvaDefault() const { return text("cIvaDefault"); }
    bool cNoWarningMagazzino() const { return flag("cNoWarningMagazzino", false); }

    // Price switches and options of pricing and recalculation.
    bool ScontiBase() override { return flag("ScontiBase", true); }
    void SetScontiBase(bool v) override { set("ScontiBase", v); }
    bool ScontiExtra() override { return flag("ScontiExtra", true); }
    void SetScontiExtra(bool v) override { set("ScontiExtra", v); }
    bool RicarichiExtra() override { return flag("RicarichiExtra", true); }
    void SetRicarichiExtra(bool v) override { set("RicarichiExtra", v); }
    bool Promozioni() override { return flag("Promozioni", true); }
    void SetPromozioni(bool v) override { set("Promozioni", v); }
    bool Precisione() override { return flag("Precisione", true); }
    void SetPrecisione(bool v) override { set("Precisione", v); }
    bool cAlertPrezzoSup() override { return flag("cAlertPrezzoSup", true); }
    void SetcAlertPrezzoSup(bool v) override { set("cAlertPrezzoSup", v); }
    // DataEuro, a date written dd/MM/yyyy; invalid when it is no date.
    QDate EuroStartDate() override;
    void SetEuroStartDate(const QDate &v) override;
    void ShowEffectiveTotal() override;
    void LinesPosted() override
    {
        if (linesPosted)
            linesPosted();
    }
    // Set by the working copy: its running total is stale once lines were posted.
    std::function<void()> linesPosted;

    // Shows TotIpo on the main window.
    void ShowHypotheticalTotal() const;
    // The caption of the main window: the title, or the title and "[NomeFile]".
    void ShowCaption(bool withDocument) const;

private:
    QVariant raw(const char *key) const;
    QString text(const char *key) const;
    int intValue(const char *key, int fallback) const;
    double number(const char *key, double fallback) const;
    bool flag(const char *key, bool fallback) const;
    void set(const char *key, const QVariant &value);
    // The value holder of a key, looked up by name once while the store keeps
    // its holders. Keys are the literals of this class's accessors.
    TVarObject *holder(const char *key) const;

    TPropertyList &m_values;
    mutable QHash<const char *, TVarObject *> m_holders;
    mutable quint64 m_holdersGeneration = 0;
};

} // namespace core
