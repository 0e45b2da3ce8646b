#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace engine {
class Dataset;
}

namespace reports {

// A named set of rows that a report reads: its fields by name, the values of
// its current row, and (for the set that drives the detail band) moving
// through its rows. Names are compared without regard to case.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual QString name() const = 0; // "Testata", "Dettaglio", "Tabella"
    virtual QStringList fieldNames() const = 0;
    virtual int fieldIndex(const QString &field) const = 0; // -1 when unknown
    // The current row's value; a null QVariant for a null value.
    virtual QVariant value(int field) const = 0;
    // Decimals of a numeric field for printing without a format (-1: as exact).
    virtual int decimals(int field) const { return -1; }
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
};

// A dataset of the engine as a report source. Moving through it moves the
// dataset (its controls are disabled meanwhile by the caller if needed).
class DatasetSource : public ReportSource {
public:
    DatasetSource(const QString &name, engine::Dataset &dataset);
    QString name() const override { return m_name; }
    QStringList fieldNames() const override;
    int fieldIndex(const QString &field) const override;
    QVariant value(int field) const override;
    int decimals(int field) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    engine::Dataset &dataset() const { return m_dataset; }

private:
    QString m_name;
    engine::Dataset &m_dataset;
};

// Rows held in memory (tests, benchmarks, small tables made in code).
class RowsSource : public ReportSource {
public:
    RowsSource(const QString &name, const QStringList &fields);
    void addRow(const QVariantList &values);
    void setDecimals(int field, int decimals);
    int rowCount() const { return int(m_rows.size()); }

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    int fieldIndex(const QString &field) const override;
    QVariant value(int field) const override;
    int decimals(int field) const override;
    void first() override { m_pos = 0; }
    void next() override { ++m_pos; }
    bool eof() const override { return m_pos >= int(m_rows.size()); }

private:
    QString m_name;
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    std::vector<int> m_decimals;
    int m_pos = 0;
};

// The sources of one run: the one whose rows drive the detail band, and
// others read at their current row (a document's header beside its lines).
// A field is addressed as "Source.FIELD" or by its bare name, looked up in the
// detail source first and then in the others in the order they were added.
class ReportData {
public:
    // Adds a source; `detail` makes it the one that drives the detail band
    // (else the first source added is). The data does not own it.
    void add(ReportSource *source, bool detail = false);
    // Adds a source that the data owns.
    void add(std::unique_ptr<ReportSource> source, bool detail = false);

    ReportSource *detail() const;
    ReportSource *source(const QString &name) const;
    const QList<ReportSource *> &sources() const { return m_sources; }
    // Picks the detail source by name (a layout's detailSource); false when unknown.
    bool setDetail(const QString &name);

    struct FieldRef {
        ReportSource *source = nullptr;
        int index = -1;
        bool valid() const { return source && index >= 0; }
    };
    FieldRef resolve(const QString &field) const;
    // Every field as "Source.FIELD", in source order (for the designer).
    QStringList qualifiedFieldNames() const;

private:
    QList<ReportSource *> m_sources;
    std::vector<std::unique_ptr<ReportSource>> m_owned;
    ReportSource *m_detail = nullptr;
};

} // namespace reports
