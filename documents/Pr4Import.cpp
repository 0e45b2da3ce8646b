/*
 * Reads a fixed-column text file, decodes it as Windows-1252 and splits it on any line ending.
 * Each text line becomes a working line of the document's temporary table through
 * AppendWorkingLine. Fields are cut by 1-based column positions, so a short line gives cut or
 * empty fields rather than an index error. Any exception while a line is read or appended cancels
 * that row's edit, shows a warning and moves on to the next line. The costs column of all lines is
 * summed and written once, at the end, as a separate closing line that is not counted in the
 * result.
 */
#include "documents/Pr4Import.h"

#include "core/DocumentSession.h"
#include "core/Util.h"
#include "core/WorkingCopy.h"
#include "documents/Host.h"
#include "documents/WorkingLines.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "platform/Windows1252.h"
#include "shell/TFTarvello.h"

#include <QFile>

#include <algorithm>
#include <QRegularExpression>

namespace documents {

namespace {

// The field of columns [from, from + length) counted from 1; cut or empty
// when the line is shorter.
QString column(const QString &line, int from, int length)
{
    // QString::mid is 0-based, hence from - 1. For example, column(line, 20, 7) takes string
    // positions 19 to 25.
    return line.mid(from - 1, length);
}

} // namespace

int ImportPr4Lines(Host &host, const QString &folder, const QString &fileName)
{
    QFile file(core::JoinPath(folder, fileName));
    // An unopenable file gives -1. This keeps it apart from 0, which means a readable file that
    // added no lines.
    if (!file.open(QIODevice::ReadOnly)) {
        host.main.ShowWarning(QStringLiteral("Impossibile aprire il file ") + fileName + QStringLiteral("."));
        return -1;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // "\r\n" comes first in the alternation, so a Windows line ending splits once instead of
    // leaving an extra empty piece.
    const QStringList textLines =
        platform::Windows1252::decode(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    core::TDatiTmp &tmp = host.tmp();
    core::DocumentSession &session = host.session();
    platform::IUserInteraction *ui = host.ui();
    engine::Table &lines = *tmp.Documento;
    double costs = 0;
    int added = 0;
    for (int i = 0; i < textLines.size(); ++i) {
        const QString &text = textLines[i];
        // Only an empty final piece is skipped, which is what a file ending in a line break
        // leaves. Empty lines in the middle go through the same parsing as any other line.
        if (i == textLines.size() - 1 && text.isEmpty())
            break; // the end of the last line
        try {
            const QString supplier = column(text, 1, 3).trimmed();
            const QString supplierCode = column(text, 4, 16).trimmed();
            // The article number is padded to 7 characters with PadZeroLeft before it is compared
            // with "0000000" below.
            const QString articleNumber = core::PadZeroLeft(column(text, 20, 7).trimmed(), 7);
            const QString description = column(text, 27, 40).trimmed();
            const double quantity = core::ParseDecimal(column(text, 76, 10), ui);
            const double price = core::ParseDecimal(column(text, 86, 15), ui);
            // Costs are added before the line is appended. A line that throws while being appended
            // still has its costs in the closing line, while one whose quantity or price fails to
            // parse does not.
            costs += core::ParseDecimal(column(text, 101, 15), ui);
            const QString priceList = column(text, 123, 16).trimmed();
            // An all-zero article number keeps "0000000" as the code; any other number uses the
            // supplier's code instead.
            const QString code = articleNumber == QLatin1String("0000000") ? articleNumber : supplierCode;
            // AppendWorkingLine hands back the new line's RIGA, which is used below to find the
            // row again for the connection offer.
            const double riga = AppendWorkingLine(tmp, session, [&](engine::Dataset &d) {
                SetField(d, "DESCRIZION", description);
                SetField(d, "UM", QStringLiteral("NR"));
                SetField(d, "PREZZO", price);
                for (const char *n : {"SCONTO1", "RICARICO", "COSTUNI", "RAEE"})
                    SetField(d, n, 0.0);
                SetField(d, "NPEZZI", 1);
                SetField(d, "QTA", quantity);
                SetField(d, "LISTEST", priceList);
                SetField(d, "LISTINO", priceList);
                SetField(d, "CODART", code);
                SetField(d, "CODARTF", supplierCode);
                SetField(d, "CODFORN", QString(supplier + QLatin1Char(' ') + supplierCode));
                SetField(d, "IVA", QStringLiteral("20"));
                SetField(d, "PREZZO1", price);
                SetField(d, "PREZZO2", quantity * price);
                SetField(d, "FIX", true);
            });
            ++added;
            // The document is flagged modified and not calculated only when the new row is found
            // and OfferConnection returns true.
            if (lines.locate(QStringLiteral("RIGA"), {riga}) && OfferConnection(host, priceList, code)) {
                session.SetModificato(true);
                session.SetCalcolato(false);
            }
        } catch (const std::exception &) {
            // Cancelling a row left in edit state keeps it from being carried into the next line's
            // append.
            if (lines.isEditing())
                lines.cancel();
            host.main.ShowWarning(QStringLiteral("Errore nell'importazione."));
        }
    }
    if (costs != 0) {
        // The closing line is 999999, or after the last line when that is taken.
        const double closing = std::max(999999.0, NextLineNumber(tmp));
        AppendWorkingLine(tmp, session, [&](engine::Dataset &d) {
            // Unlike the article lines above, whose lambda leaves RIGA unset, the closing line
            // sets its own number.
            SetField(d, "RIGA", closing);
            SetField(d, "DESCRIZION", QStringLiteral("MANODOPERA E ALTRE SPESE"));
            SetField(d, "UM", QStringLiteral("NR"));
            for (const char *n : {"PREZZO", "PREZZO1", "PREZZO2"})
                SetField(d, n, costs);
            SetField(d, "QTA", 1);
            SetField(d, "NPEZZI", 1);
            for (const char *n : {"SCONTO1", "RICARICO", "COSTUNI", "RAEE"})
                SetField(d, n, 0.0);
            for (const char *n : {"LISTEST", "LISTINO", "CODARTF"})
                SetField(d, n, QStringLiteral("Fuori listino"));
            SetField(d, "CODART", QString());
            SetField(d, "CODFORN", QString());
            SetField(d, "IVA", QStringLiteral("20"));
            SetField(d, "FIX", true);
        });
    }
    // The count covers article lines only; the closing costs line is never included.
    return added;
}

} // namespace documents
