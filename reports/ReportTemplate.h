#pragma once

#include "reports/ReportLayout.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace reports {

// A template that cannot be read; the message is Italian and says why.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Report templates (.rtm files): UTF-8 JSON text, indented, that a person can
// read and compare. The first keys say what the file is and its version:
//
//   {
//     "format": "tarvello-report",
//     "version": 1,
//     "name": "Fattura",
//     "page": { "paper": "A4", "width": 210, "height": 297, "landscape": false,
//               "margins": [10, 10, 10, 10] },          // left, top, right, bottom (mm)
//     "detailSource": "Dettaglio",
//     "groups": [ { "name": "LISTEST", "field": "LISTEST", "newPage": true,
//                   "resetPageNumber": true } ],
//     "bands": [
//       { "type": "pageHeader", "height": 40, "items": [
//           { "kind": "label", "x": 0, "y": 0, "width": 80, "height": 8, "text": "Fattura",
//             "font": { "family": "DejaVu Sans", "size": 14, "bold": true } },
//           { "kind": "field", "name": "RAGSOC", "field": "Testata.RAGSOC",
//             "x": 100, "y": 10, "width": 90, "height": 5 } ] },
//       { "type": "detail", "height": 5, "items": [
//           { "kind": "field", "field": "Dettaglio.PREZZO2", "format": "#,0.00;-#,0.00",
//             "align": "right", "x": 160, "y": 0, "width": 30, "height": 5 } ] } ]
//   }
//
// Band types: title, pageHeader, groupHeader, detail, groupFooter, pageFooter,
// summary (group bands name their "group"). Item kinds: label, field, system
// ("variable": pageNumber, pageCount, pageNofM, date, dateTime), sum, line,
// rect, picture ("picture": base64 PNG, or a "field"). Item keys that hold
// their default value are left out when writing. Readers refuse a newer
// version, unknown kinds and out-of-range values with a TemplateError.
class ReportTemplate {
public:
    static constexpr int Version = 1;
    static constexpr const char *FormatName = "tarvello-report";

    static QByteArray write(const ReportLayout &layout);
    static ReportLayout read(const QByteArray &text);

    // Files. save() writes beside the target and renames when complete.
    static ReportLayout load(const QString &path);
    static void save(const ReportLayout &layout, const QString &path);
};

} // namespace reports
