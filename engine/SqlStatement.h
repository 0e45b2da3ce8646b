#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QList>
#include <QPair>

namespace engine {

// A statement built from fixed fragments and typed values, so that no value
// ever enters SQL as raw text. Fragments are in the old engine's dialect.
//
//   SqlStatement s("SELECT * FROM doct00.DBF");
//   s.line("WHERE TIPODOC = ").value(type).add(" AND DATA >= ").value(fromDate);
//
// For SQLite every value becomes a bound parameter; for the remote data
// server the values are rendered as correctly quoted dialect literals.
class SqlStatement {
public:
    SqlStatement() = default;
    explicit SqlStatement(const QString &fragment);

    // Appends a fixed fragment to the current line.
    SqlStatement &add(const QString &fragment);
    // Starts a new line (joined with a line break) holding the fragment.
    SqlStatement &line(const QString &fragment = {});
    // Appends a typed value (string, integer, double, bool, QDate, QTime, QDateTime, null).
    // A value stands where a constant would; never inside a quoted constant.
    SqlStatement &value(const QVariant &value);
    // Gives a value to a `:name` parameter written in a fragment.
    SqlStatement &bind(const QString &name, const QVariant &value);

    // The dialect text with values as parameters (`:p1`, `:p2`, ... and the named ones).
    QString dialectText() const;
    // The parameters of dialectText(), by name without the colon.
    QList<QPair<QString, QVariant>> parameters() const;
    // The dialect text with every value, and every bound `:name`, rendered as a
    // literal (for the remote server). A `:name` without a value raises EngineError.
    QString serverText() const;

    bool isEmpty() const { return m_parts.isEmpty(); }

    // Renders one value as a literal of the old engine's dialect:
    // "text" with an embedded " doubled, "MM/DD/YYYY" dates, TRUE/FALSE, numbers
    // with "." and no grouping, NULL.
    static QString literal(const QVariant &value);

private:
    // The text with values as generated parameters (collected into parameters), or
    // rendered as literals when parameters is null.
    QString render(QList<QPair<QString, QVariant>> *parameters) const;

    struct Part {
        bool isValue = false;
        QString text;
        QVariant value;
    };
    QList<Part> m_parts;
    QList<QPair<QString, QVariant>> m_named;
};

} // namespace engine
