/*
 * Fills an RTF template whose text holds <<...>> markers. parse splits the bytes into a tree of
 * Nodes (literal RTF, values, SCAN loops over a data set, IF blocks with an optional ELSE),
 * checking nesting with a stack of open blocks. Data sets and variables are registered under
 * upper-case names; render then walks the tree, looks each operand up as a variable or Set.FIELD,
 * escapes the value into RTF, and repeats a SCAN body once per record, calling onMove before each.
 * Any failure stores a message in m_error and stops rendering.
 */
#include "reports/RtfTemplate.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "reports/RtfText.h"
#include "reports/ValueFormat.h"

#include <QFile>
#include <QSaveFile>

namespace reports {

// One piece of the parsed template; which fields matter depends on kind. A SCAN body is repeated
// per record; an IF keeps the markers before its ELSE in body and those after in elseBody.
struct RtfTemplate::Node {
    enum Kind { Text, Value, Scan, If } kind = Text;
    QByteArray text;     // Text: copied as it is
    QString operand;     // Value, If: "NAME" or "Set.FIELD"; Scan: the data set
    QString format;      // Value
    QString compareWith; // If with a comparison
    enum Compare { Holds, Equal, NotEqual } compare = Holds;
    QList<std::shared_ptr<Node>> body;     // Scan, If (the kept part)
    QList<std::shared_ptr<Node>> elseBody; // If
};

namespace {

using NodeList = QList<std::shared_ptr<RtfTemplate::Node>>;

// Marker text may not contain braces or backslashes, so a marker broken up by RTF formatting is
// rejected instead of read with control words inside.
bool isMarkerChar(QChar c)
{
    return c != u'{' && c != u'}' && c != u'\\';
}

// Trims, then strips one pair of surrounding double quotes: "\"A\"" gives A, and a lone quote is
// kept.
QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// Null and invalid values fail, booleans count as themselves, and other values hold unless their
// text is empty, "0" or "false" in any case; "0.0" therefore holds.
bool holds(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    return !text.isEmpty() && text != u"0" && text.compare(u"False", Qt::CaseInsensitive) != 0;
}

// Text for plain output and for IF comparisons: booleans as True or False, strings unchanged,
// anything else through formatValue with no format.
QString plainText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return formatValue(value, {});
}

} // namespace

RtfTemplate::RtfTemplate() = default;
RtfTemplate::~RtfTemplate() = default;

// Returns false so that callers can store the message and fail in one statement.
bool RtfTemplate::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool RtfTemplate::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Impossibile aprire il modello %1.").arg(path));
    if (!parse(file.readAll())) {
        // The parse message is prefixed with the template's path.
        m_error = QStringLiteral("Modello %1: %2").arg(path, m_error);
        return false;
    }
    return true;
}

bool RtfTemplate::parse(const QByteArray &rtf)
{
    m_nodes.clear();
    m_error.clear();
    // Unlike RtfReader, no whitespace may come before the header.
    if (!rtf.startsWith("{\\rtf"))
        return fail(QStringLiteral("il file non è un documento RTF."));

    // Open blocks: the list being filled and, for an IF, whether its ELSE was seen.
    struct Open {
        std::shared_ptr<Node> node; // null for the top level
        bool inElse = false;
        // Null at the top level; current() handles that case itself.
        NodeList *list() { return node ? (inElse ? &node->elseBody : &node->body) : nullptr; }
    };
    QList<Open> stack;
    NodeList top;
    auto current = [&]() -> NodeList & {
        // The list receiving new nodes: the top level, or the innermost open block's body or ELSE
        // part.
        return stack.isEmpty() ? top : *stack.last().list();
    };
    auto addText = [&](const QByteArray &text) {
        if (text.isEmpty())
            return;
        auto node = std::make_shared<Node>();
        node->text = text;
        current().append(node);
    };

    qsizetype pos = 0;
    while (pos < rtf.size()) {
        // Markers are found by byte search and everything between them is copied unchanged.
        const qsizetype start = rtf.indexOf("<<", pos);
        if (start < 0) {
            addText(rtf.mid(pos));
            break;
        }
        const qsizetype end = rtf.indexOf(">>", start + 2);
        // An unclosed marker fails the whole template.
        if (end < 0)
            return fail(QStringLiteral("segnaposto senza chiusura \">>\"."));
        addText(rtf.mid(pos, start - pos));
        pos = end + 2;

        QString marker = QString::fromLatin1(rtf.mid(start + 2, end - start - 2));
        // Raw line breaks are not RTF text, so a marker wrapped across lines reads as if on one
        // line.
        marker.remove(u'\r').remove(u'\n');
        for (const QChar c : marker)
            if (!isMarkerChar(c))
                return fail(QStringLiteral("segnaposto non valido: <<%1>>.").arg(marker));
        marker = marker.trimmed();
        // The keyword is the first word, case-insensitive; rest is everything after the first
        // space.
        const QString word = marker.section(u' ', 0, 0).toUpper();
        const QString rest = marker.section(u' ', 1).trimmed();

        if (word == u"SCAN") {
            if (rest.isEmpty())
                return fail(QStringLiteral("SCAN senza nome dei dati."));
            auto node = std::make_shared<Node>();
            node->kind = Node::Scan;
            node->operand = rest;
            current().append(node);
            stack.append({node, false});
        } else if (word == u"ENDSCAN") {
            if (stack.isEmpty() || stack.last().node->kind != Node::Scan)
                return fail(QStringLiteral("ENDSCAN senza SCAN."));
            stack.removeLast();
        } else if (word == u"IF") {
            auto node = std::make_shared<Node>();
            node->kind = Node::If;
            // "!=" is tested before '=', so <<IF Set.STATE != "X">> gives operand Set.STATE and
            // NotEqual with X, not Equal with a trailing '!'.
            qsizetype op = rest.indexOf(QStringLiteral("!="));
            if (op >= 0) {
                node->compare = Node::NotEqual;
                node->operand = rest.left(op).trimmed();
                node->compareWith = unquoted(rest.mid(op + 2));
            } else if ((op = rest.indexOf(u'=')) >= 0) {
                node->compare = Node::Equal;
                node->operand = rest.left(op).trimmed();
                node->compareWith = unquoted(rest.mid(op + 1));
            } else {
                node->operand = rest;
            }
            if (node->operand.isEmpty())
                return fail(QStringLiteral("IF senza condizione."));
            current().append(node);
            stack.append({node, false});
        } else if (word == u"ELSE") {
            // An IF takes one ELSE at most.
            if (stack.isEmpty() || stack.last().node->kind != Node::If || stack.last().inElse)
                return fail(QStringLiteral("ELSE senza IF."));
            stack.last().inElse = true;
        } else if (word == u"ENDIF") {
            if (stack.isEmpty() || stack.last().node->kind != Node::If)
                return fail(QStringLiteral("ENDIF senza IF."));
            stack.removeLast();
        } else {
            if (marker.isEmpty())
                return fail(QStringLiteral("segnaposto vuoto."));
            auto node = std::make_shared<Node>();
            node->kind = Node::Value;
            // "NAME|format": <<Orders.TOTAL|0.00>> gives operand Orders.TOTAL and format 0.00.
            const qsizetype bar = marker.indexOf(u'|');
            node->operand = (bar < 0 ? marker : marker.left(bar)).trimmed();
            if (bar >= 0)
                node->format = marker.mid(bar + 1).trimmed();
            current().append(node);
        }
    }
    // An unclosed block is reported by its innermost kind.
    if (!stack.isEmpty())
        return fail(stack.last().node->kind == Node::Scan ? QStringLiteral("SCAN senza ENDSCAN.")
                                                           : QStringLiteral("IF senza ENDIF."));
    // m_nodes was cleared at the start, so a failed parse leaves the template empty.
    m_nodes = top;
    return true;
}

void RtfTemplate::addDataSet(const QString &name, engine::Dataset *dataset)
{
    // Names are stored upper-case so that every lookup ignores case.
    m_dataSets.insert(name.toUpper(), dataset);
}

void RtfTemplate::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name.toUpper(), value);
}

engine::Dataset *RtfTemplate::dataSet(const QString &name)
{
    return m_dataSets.value(name.toUpper());
}

std::optional<QVariant> RtfTemplate::valueOf(const QString &operand, int *decimals)
{
    // No dot means a variable; otherwise the first dot splits set and field, so "Set.A.B" asks for
    // field "A.B".
    const qsizetype dot = operand.indexOf(u'.');
    if (dot < 0) {
        const QString name = operand.toUpper();
        if (!m_variables.contains(name)) {
            fail(QStringLiteral("variabile sconosciuta: %1.").arg(operand));
            return std::nullopt;
        }
        return m_variables.value(name);
    }
    engine::Dataset *ds = dataSet(operand.left(dot));
    if (!ds) {
        fail(QStringLiteral("dati sconosciuti: %1.").arg(operand.left(dot)));
        return std::nullopt;
    }
    engine::Field *field = ds->findField(operand.mid(dot + 1));
    if (!field) {
        fail(QStringLiteral("campo sconosciuto: %1.").arg(operand));
        return std::nullopt;
    }
    if (decimals)
        *decimals = field->decimals() > 0 ? field->decimals() : -1;
    if (!ds->isActive() || ds->isEmpty())
        return QVariant();
    return field->value();
}

bool RtfTemplate::renderNodes(const NodeList &nodes, QByteArray &out)
{
    for (const auto &node : nodes) {
        switch (node->kind) {
        case Node::Text:
            out.append(node->text);
            break;
        case Node::Value: {
            int decimals = -1;
            const auto value = valueOf(node->operand, &decimals);
            if (!value)
                return false;
            QString text;
            // Without an explicit format, doubles use their field's decimals.
            if (node->format.isEmpty() && decimals > 0 && value->typeId() == QMetaType::Double)
                text = formatValue(*value, {}, decimals);
            else if (node->format.isEmpty())
                text = plainText(*value);
            else
                text = formatValue(*value, node->format);
            // The value is escaped so its text cannot break the RTF around it.
            out.append(RtfEscape(text));
            break;
        }
        case Node::If: {
            const auto value = valueOf(node->operand, nullptr);
            if (!value)
                return false;
            bool kept = false;
            switch (node->compare) {
            case Node::Holds:
                kept = holds(*value);
                break;
            case Node::Equal:
                // Comparisons are on trimmed text and case-sensitive.
                kept = plainText(*value).trimmed() == node->compareWith;
                break;
            case Node::NotEqual:
                kept = plainText(*value).trimmed() != node->compareWith;
                break;
            }
            if (!renderNodes(kept ? node->body : node->elseBody, out))
                return false;
            break;
        }
        case Node::Scan: {
            engine::Dataset *ds = dataSet(node->operand);
            if (!ds)
                return fail(QStringLiteral("dati sconosciuti: %1.").arg(node->operand));
            // An inactive data set silently skips the body; an unknown one is an error.
            if (!ds->isActive())
                break;
            // The loop moves the data set's own cursor, so markers in the body read the current
            // record and the set is left at its end.
            for (ds->first(); !ds->eof(); ds->next()) {
                if (onMove)
                    onMove(node->operand, *ds);
                if (!renderNodes(node->body, out))
                    return false;
            }
            break;
        }
        }
    }
    return true;
}

std::optional<QByteArray> RtfTemplate::render()
{
    // Output is returned only if the whole tree rendered.
    m_error.clear();
    QByteArray out;
    if (!renderNodes(m_nodes, out))
        return std::nullopt;
    return out;
}

bool RtfTemplate::renderToFile(const QString &path)
{
    const auto rtf = render();
    if (!rtf)
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*rtf) != rtf->size() || !file.commit())
        return fail(QStringLiteral("Impossibile scrivere il file %1.").arg(path));
    return true;
}

} // namespace reports
