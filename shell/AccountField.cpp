/*
 * Hooks a code-taking callback onto the edit that writes an accepted code into the edit's bound
 * field. When dati.IsSemprulo() holds, the code goes through core::ChartAccount::For; otherwise
 * the trimmed code is taken as it is.
 */
#include "shell/AccountField.h"

#include "core/ChartAccount.h"
#include "core/Dati.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "ui/FieldCaption.h"
#include "ui/DBEdit.h"

namespace shell {

void TakeChartAccounts(ui::DBEdit *edit, core::TDati &dati)
{
    edit->takeCodesWith(QStringLiteral("Lista conti"), [edit, &dati](const QString &code) {
        engine::Field *field = edit->field();
        // With no bound field there is nothing to write, and true is returned.
        if (!field)
            return true;
        std::optional<QString> account = code.trimmed();
        if (dati.IsSemprulo())
            account = core::ChartAccount::For(dati.database(), code);
        // Only a refusal text that differs from the one built from caption and code alone is
        // thrown; otherwise false is returned.
        if (!account) {
            // An account of the chart that takes no postings is named as such.
            const QString refusal = core::ChartAccount::Refusal(dati.database(), ui::fieldCaption(edit), code);
            if (refusal != core::ChartAccount::Refusal(ui::fieldCaption(edit), code))
                throw engine::EngineError(refusal);
            return false;
        }
        // An empty account clears the field to null rather than storing an empty string.
        field->setValue(account->isEmpty() ? QVariant() : QVariant(*account));
        return true;
    });
}

} // namespace shell
