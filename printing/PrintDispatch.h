#pragma once

#include "core/WorkingTotals.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace core {
class TDati;
class TDatiTmp;
} // namespace core
namespace engine {
class Dataset;
}
namespace platform {
class IUserInteraction;
}

namespace printing {

// The output chosen for a document: a customer's "*REPORT*" rule, else the
// document type's DLLSTAMPA.
struct PrintModule {
    bool found = false;
    bool fromType = true;
    QString extension; // upper case with the dot (".RTM"); empty when none
    QString file;      // as written in the rule or in DLLSTAMPA
};

enum class OutputKind { Library, Template, TextLayout, None };

// The file of the last print rule of a customer's note that applies to the
// type ("*REPORT*" lines: a comma list, type or "*", then the file); none
// when no rule applies. A rule with one item, or an empty file, is ignored.
std::optional<QString> CustomerPrintRule(const QString &note, const QString &type);

// Looks the customer's rules up in CLI00 and the type in DOC00.
PrintModule FindPrintModule(core::TDati &dati, const QString &customer, const QString &type);

// What an output file is: ".DLL" or a bare name a library, ".RTM" or a blank
// name a report template, ".PRN" a text layout, anything else nothing.
OutputKind OutputKindOf(const PrintModule &module);

// Rebuilds the print copies Test01 (the header row) and Dett01 (the printable
// lines) of the temporary folder from a header and a lines dataset, in one
// transaction: a NOPRINT line gives no row, a NOCALC line prints without
// prices, and after a line with a recycling charge (RAEE) comes its row.
// The header's fields in `working` print with those values (the open
// document's totals that wait for its save).
void BuildPrintCopies(core::TDatiTmp &tmp, engine::Dataset &header, engine::Dataset &lines,
                      const core::WorkingTotals::Values &working = {});

// The full path of a report template or text layout named by a module text:
// a name with a folder as it is (when that file is gone, the file of the same
// name found as a bare name is, when there is one); a bare name in the program
// folder, where a shipped file of that name is copied on first use. Empty for
// an empty name.
QString ResolveOutputFile(const QString &file, const QString &programFolder, const QString &shippedFolder);

// Loads a print module library by its bare name from the module folder
// (never from a path taken from the data), calls its "Go" once and unloads
// it. Warns "Modulo stampa non trovato." or "Impossibile caricare modulo
// stampa." and gives false when it cannot.
bool RunPrintModule(const QString &file, const QString &moduleFolder, platform::IUserInteraction *ui);

// The PDF archive copy of a printed document: <data folder>/Documenti/<type>/
// <year>/Documento <number padded with 0 to 15>.pdf, or Documento.pdf in the
// per-workstation folder when year, type or number is blank.
QString DocumentPdfPath(const QString &year, const QString &type, const QString &number, const QString &dataFolder,
                        const QString &workstationFolder);

} // namespace printing
