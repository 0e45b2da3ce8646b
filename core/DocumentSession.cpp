/*
 * Reads and writes the document session's named values through per-key holders taken from the
 * value list, and turns them into text, numbers and truth values with caller-given fallbacks. Also
 * drives the window's optional total and caption callbacks, each skipped when unset. Holders are
 * cached and dropped whenever the list's generation changes.
 */
#include "core/DocumentSession.h"

#include "core/PropertyList.h"

namespace core {

namespace {

bool isBlank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

} // namespace

TVarObject *DocumentSession::holder(const char *key) const
{
    // Once the list's generation moves, every cached holder is discarded, so none fetched before
    // the change is reused.
    if (m_holdersGeneration != m_values.Generation()) {
        m_holders.clear();
        m_holdersGeneration = m_values.Generation();
    }
    TVarObject *&h = m_holders[key];
    if (!h)
        h = m_values.GetVarObject(QString::fromLatin1(key));
    return h;
}

QVariant DocumentSession::raw(const char *key) const
{
    return holder(key)->GetValue();
}

QString DocumentSession::text(const char *key) const
{
    return variantToString(raw(key));
}

int DocumentSession::intValue(const char *key, int fallback) const
{
    const QVariant v = raw(key);
    // A blank value (invalid, null, or text of only spaces) and one whose conversion throws both
    // give the fallback, so intValue on "  " or on unreadable text returns the fallback.
    if (isBlank(v))
        return fallback;
    try {
        return variantToInt(v);
    } catch (const VariantConversionError &) {
        return fallback;
    }
}

double DocumentSession::number(const char *key, double fallback) const
{
    const QVariant v = raw(key);
    if (isBlank(v))
        return fallback;
    try {
        return variantToDouble(v);
    } catch (const VariantConversionError &) {
        return fallback;
    }
}

bool DocumentSession::flag(const char *key, bool fallback) const
{
    const QVariant v = raw(key);
    if (isBlank(v))
        return fallback;
    try {
        return variantToBool(v);
    } catch (const VariantConversionError &) {
        return fallback;
    }
}

void DocumentSession::set(const char *key, const QVariant &value)
{
    holder(key)->SetValue(value);
}

void DocumentSession::ShowHypotheticalTotal() const
{
    if (window.showHypotheticalTotal)
        window.showHypotheticalTotal();
}

QDate DocumentSession::EuroStartDate()
{
    // DataEuro is kept as dd/MM/yyyy text; empty or other text reads as an invalid date, which
    // SetEuroStartDate writes back as empty text.
    return QDate::fromString(text("DataEuro").trimmed(), QStringLiteral("dd/MM/yyyy"));
}

void DocumentSession::SetEuroStartDate(const QDate &v)
{
    set("DataEuro", v.isValid() ? v.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void DocumentSession::ShowEffectiveTotal()
{
    if (window.showEffectiveTotal)
        window.showEffectiveTotal();
}

void DocumentSession::ShowCaption(bool withDocument) const
{
    if (!window.setCaption)
        return;
    // With a title "T" and NomeFile() giving "f", the caption with the document is "T [f]".
    window.setCaption(withDocument ? window.applicationTitle + QStringLiteral(" [") + NomeFile() + QStringLiteral("]")
                                   : window.applicationTitle);
}

} // namespace core
