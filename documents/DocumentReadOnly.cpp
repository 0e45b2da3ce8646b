#include "documents/DocumentCommands.h"

#include "core/Dati.h"
#include "core/DocumentHold.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "documents/Rows.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"

// The rule of a document that takes no change: read-only, or taken over by
// the due dates or the books. The commands ask it before they start; the
// working copy asks it before any line is written, so no path walks past it.

namespace documents {

bool DocumentCommands::IsDocumentReadOnly()
{
    const QString reason = ReadOnlyReason();
    if (reason.isEmpty())
        return false;
    main().ShowWarning(reason);
    return true;
}

std::function<QVariant(const char *)> DocumentCommands::openHeaderValues()
{
    // The header being edited (a new one in its form included) as it is in
    // the form; otherwise the open document's as stored, read without moving
    // the headers table, which a caller may be walking.
    engine::Table &h = *m_host.dati().DocT00;
    if (h.isActive() && h.isEditing())
        return [&h](const char *field) {
            const engine::Field *f = h.findField(QLatin1String(field));
            return f ? f->value() : QVariant();
        };
    const int nrInt = m_host.session().NrInt();
    if (nrInt < 0)
        return {};
    const std::optional<QVariantMap> row =
        ReadByKey(m_host.dati(), QStringLiteral("DocT00"), QStringLiteral("NUMERO"), nrInt);
    if (!row)
        return {};
    return [row = *row](const char *field) { return row.value(QString::fromLatin1(field).toUpper()); };
}

QString DocumentCommands::ReadOnlyReason()
{
    const auto h = openHeaderValues();
    if (!h)
        return {};
    return core::FindDocumentHold(m_host.dati().database(), h, main().session().cBloccoDoc()).changeRefusal();
}

bool DocumentCommands::linesMayChange()
{
    // A verdict that the lines may change stands for the rest of the command
    // that asked (until the events are next processed), so a command that
    // walks every line asks once; a refusal is said every time.
    const int nrInt = m_host.session().NrInt();
    if (m_linesFreeFor == nrInt && nrInt >= 0)
        return true;
    if (IsDocumentReadOnly())
        return false;
    m_linesFreeFor = nrInt;
    QMetaObject::invokeMethod(this, [this] { m_linesFreeFor = -1; }, Qt::QueuedConnection);
    return true;
}

} // namespace documents
