#pragma once

#include "engine/TableDef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace engine {

class Dataset;

enum class FieldKind { Data, Calculated, Lookup };

// A field of a dataset: its definition and typed access to the value in the
// dataset's active record (the current row, the row being edited or, while
// calculated fields are computed, the row being fetched).
class Field {
public:
    Field(Dataset &dataset, int index, const FieldDef &def, FieldKind kind);

    Dataset &dataset() const { return m_dataset; }
    int index() const { return m_index; }
    const FieldDef &def() const { return m_def; }
    const QString &name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }
    int decimals() const { return m_def.decimals; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind != FieldKind::Data; }

    // Display properties used by grids and data-aware controls.
    QString displayLabel() const { return m_label.isEmpty() ? m_def.name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int width) { m_displayWidth = width; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isRequired() const { return m_def.required; }
    void setRequired(bool required) { m_def.required = required; }
    QString defaultExpression() const { return m_defaultExpression; }
    void setDefaultExpression(const QString &e) { m_defaultExpression = e; }

    // Look-up definition: this field shows `lookupResultField` of the row of
    // `lookupDataset` whose `lookupKeyFields` equal this dataset's `keyFields`.
    struct Lookup {
        Dataset *dataset = nullptr;
        QString keyFields;       // this dataset's fields, "A;B"
        QString lookupKeyFields; // the look-up dataset's fields, "A;B"
        QString resultField;
    };
    const Lookup &lookup() const { return m_lookup; }
    void setLookup(const Lookup &lookup) { m_lookup = lookup; }

    // The value in the active record (QString, double, qint64, bool, QDate, ...).
    bool isNull() const;
    QVariant value() const;
    QString asString() const; // a null text reads as empty
    // A value as asString() writes it.
    static QString text(const QVariant &value);
    double asFloat() const;   // a null number reads as 0
    qint64 asInteger() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    // The value as shown: numbers and dates in the Italian locale, with the display format.
    QString displayText() const;

    // Setting a value needs the dataset in edit or insert state (data-aware
    // controls call Edit first); it is refused on read-only fields. Calculated
    // fields are set inside the calculation handler.
    void setValue(const QVariant &value);
    void setAsString(const QString &value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }
    void setAsInteger(qint64 value) { setValue(value); }
    void setAsBoolean(bool value) { setValue(value); }
    void setAsDate(const QDate &value) { setValue(value); }
    void clear() { setValue(QVariant()); }

    // Converts a value to the field's type following the write rules (text
    // cut, numbers rounded...) without storing it.
    QVariant normalized(const QVariant &value) const;

private:
    friend class Dataset;
    Dataset &m_dataset;
    int m_index;
    FieldDef m_def;
    FieldKind m_kind;
    QString m_label;
    QString m_displayFormat;
    QString m_editMask;
    QString m_defaultExpression;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    Lookup m_lookup;
};

} // namespace engine
