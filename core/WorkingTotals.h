#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace engine {
class Dataset;
}

namespace core {

// The header values that recalculations of the open document computed and
// that wait for its save: totals, VAT columns, withholding and instalments.
// The save writes them in the transaction that writes the lines, so the
// stored header always goes with the stored lines, and a document left
// unsaved leaves both as they were. Until then whatever shows, prints or
// exports the open document reads them over its stored header.
class WorkingTotals {
public:
    // Header fields with their values, in the order they are written.
    using Values = QList<std::pair<QString, QVariant>>;

    // A recalculation's values for a header: they replace those an earlier
    // one computed for it; fields this one leaves alone keep theirs.
    void Set(qint64 numero, const Values &values);
    // Forgets some fields of a header (stored otherwise meanwhile).
    void Drop(qint64 numero, const QStringList &fields);
    // Forgets everything (another document is opened, made or closed).
    void Clear();

    // What waits for a header's save; empty when nothing does.
    Values For(qint64 numero) const;
    // The same for the current row of a header dataset (by its NUMERO).
    Values For(const engine::Dataset &header) const;
    // A field of a header dataset's current row as the open document holds
    // it: the waiting value when there is one, else the row's own.
    QVariant Value(const engine::Dataset &header, const QString &field) const;

private:
    qint64 m_numero = -1;
    Values m_values;
};

// The waiting values shown in a header row being edited (the header form):
// made on the row in edit state, it puts them into the row; Post() stores
// the row without them, so that they still wait for the document's save,
// except those the user typed over, which are stored with the rest of what
// the form changed and wait no more.
class WorkingTotalsShown {
public:
    WorkingTotalsShown(WorkingTotals &totals, engine::Dataset &header);
    // Posts the row; a refused post throws and leaves the row as it was shown.
    void Post();

private:
    struct Shown {
        QString field;
        QVariant stored; // what the row held before
        QVariant shown;  // the waiting value put in its place
    };
    WorkingTotals &m_totals;
    engine::Dataset &m_header;
    qint64 m_numero = -1;
    QList<Shown> m_shown;
};

} // namespace core
