#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Dataset;
}

namespace reports {

// Fills an RTF template with the rows of data sets and named variables.
//
// The template is an ordinary RTF file in which markers between "<<" and
// ">>" stand in the body text:
//   <<NAME>>                a variable
//   <<Set.FIELD>>           a field of the data set's current row
//   <<NAME|format>>, <<Set.FIELD|format>>
//                           with a number or date format (see ValueFormat)
//   <<SCAN Set>> ... <<ENDSCAN>>
//                           the part between them once per row of the data
//                           set, from its first row to its last
//   <<IF operand>>, <<IF operand = text>>, <<IF operand != text>>
//   ... <<ELSE>> ... <<ENDIF>>
//                           a part kept only when the condition holds (a bare
//                           operand holds when it is not empty, "0" or False)
// A marker holds no braces or backslashes; line breaks inside it (which RTF
// writers put anywhere) are ignored. Everything outside the markers is copied
// byte for byte. Values are written through RtfEscape, so no text taken from
// data can change the document's structure. Booleans print as "True" and
// "False", numbers and dates in the Italian form.
class RtfTemplate {
public:
    RtfTemplate();
    ~RtfTemplate();
    RtfTemplate(const RtfTemplate &) = delete;
    RtfTemplate &operator=(const RtfTemplate &) = delete;

    // Reads and parses a template file; false with error() when it cannot.
    bool load(const QString &path);
    bool parse(const QByteArray &rtf);
    QString error() const { return m_error; }

    // The data sets the template may name, by name; they must outlive render().
    void addDataSet(const QString &name, engine::Dataset *dataset);
    void clearDataSets() { m_dataSets.clear(); }
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const { return m_variables.value(name.toUpper()); }
    void clearVariables() { m_variables.clear(); }

    // Called each time a SCAN puts its data set on a row, before that row's
    // part is written: the place to refill detail data or set variables.
    std::function<void(const QString &dataSetName, engine::Dataset &dataSet)> onMove;

    // The filled document; no value (and error()) when a marker names an
    // unknown data set or field.
    std::optional<QByteArray> render();
    // render() written to a file (replacing it); false with error() on failure.
    bool renderToFile(const QString &path);

    struct Node;

private:
    bool fail(const QString &text);
    bool renderNodes(const QList<std::shared_ptr<Node>> &nodes, QByteArray &out);
    std::optional<QVariant> valueOf(const QString &operand, int *decimals);
    engine::Dataset *dataSet(const QString &name);

    QList<std::shared_ptr<Node>> m_nodes;
    QHash<QString, engine::Dataset *> m_dataSets;
    QHash<QString, QVariant> m_variables;
    QString m_error;
};

} // namespace reports
