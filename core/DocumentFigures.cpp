/*
 * Decides from a stored header's CALCOLATO mark whether a document's figures may be read, and
 * words the refusal when they may not. Also decides from a type's due-date flag and accounting
 * causal whether its figures reach the money side.
 */
#include "core/DocumentFigures.h"

namespace core {

bool FiguresReadable(const QVariant &calcolato)
{
    if (calcolato.isNull() || !calcolato.isValid())
        return false;
    // A text mark counts only as "1", "T", "TRUE" or "S" after trimming and upper-casing, so " t "
    // reads and "0" or "N" does not. Other types go through toBool.
    if (calcolato.typeId() == QMetaType::QString) {
        const QString t = calcolato.toString().trimmed().toUpper();
        return t == QLatin1String("1") || t == QLatin1String("T") || t == QLatin1String("TRUE")
               || t == QLatin1String("S");
    }
    return calcolato.toBool();
}

QString FiguresRefusal(const QVariant &calcolato, const QString &documentName)
{
    if (FiguresReadable(calcolato))
        return {};
    return documentName.trimmed()
           + QStringLiteral(": documento non calcolato, i suoi totali e le sue rate non sono quelli delle righe; "
                            "aprirlo, eseguire \"Calcola documento\" e salvarlo.");
}

bool FiguresReachMoney(const QString &scadenze, const QString &causCont)
{
    const QString flag = scadenze.trimmed();
    // A flag of " 0 " with a blank causal gives false, and any non-blank causal alone gives true.
    return (!flag.isEmpty() && flag != QLatin1String("0")) || !causCont.trimmed().isEmpty();
}

} // namespace core
