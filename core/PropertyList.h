#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {
class Dataset;
}

namespace core {

// Raised when a stored value cannot be read as the type asked for (a text
// that is no Boolean or number, an empty value read as a number).
class VariantConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Conversions of a loosely typed value, the way the session store and the
// data modules read their keys. Text reads as a number when it is one ("."
// or "," as decimal point), as a Boolean when it is "True"/"False" (any case)
// or a number (non-zero is true), as a date when it is dd/MM/yyyy or
// yyyy-MM-dd. An empty value reads as an empty text; as anything else it
// raises VariantConversionError.
QString variantToString(const QVariant &value);
bool variantToBool(const QVariant &value);
int variantToInt(const QVariant &value);
double variantToDouble(const QVariant &value);
QDate variantToDate(const QVariant &value);

// One value of a TPropertyList.
class TVarObject {
public:
    explicit TVarObject(QVariant value = QString()) : m_value(std::move(value)) {}
    virtual ~TVarObject() = default;
    TVarObject(const TVarObject &) = delete;
    TVarObject &operator=(const TVarObject &) = delete;

    virtual QVariant GetValue() const { return m_value; }
    virtual void SetValue(const QVariant &value) { m_value = value; }

private:
    QVariant m_value;
};

// A dataset event handler; an empty function is the null handler.
using TDataSetNotifyEvent = std::function<void(engine::Dataset &)>;

// One handler of a TDataSetNotifyEventList.
class TDataSetNotifyEventObject {
public:
    explicit TDataSetNotifyEventObject(TDataSetNotifyEvent event = {}) : m_event(std::move(event)) {}
    virtual ~TDataSetNotifyEventObject() = default;
    TDataSetNotifyEventObject(const TDataSetNotifyEventObject &) = delete;
    TDataSetNotifyEventObject &operator=(const TDataSetNotifyEventObject &) = delete;

    virtual TDataSetNotifyEvent GetEvent() const { return m_event; }
    virtual void SetEvent(const TDataSetNotifyEvent &event) { m_event = event; }

private:
    TDataSetNotifyEvent m_event;
};

// A list of names kept sorted without regard to case, each name owning one
// holder object. Names are only added (never removed one by one); Clear and
// destruction dispose of every holder.
template <class Holder>
class SortedNameList {
public:
    SortedNameList() = default;
    virtual ~SortedNameList() = default;
    SortedNameList(const SortedNameList &) = delete;
    SortedNameList &operator=(const SortedNameList &) = delete;

    // Removes every entry and disposes of its holder.
    virtual void Clear()
    {
        m_entries.clear();
        ++m_generation;
    }
    // Changes whenever holders are disposed of: a holder found while it is
    // the same is still the holder of its name.
    quint64 Generation() const { return m_generation; }

    int Count() const { return int(m_entries.size()); }
    // Name and holder at a position, in name order.
    QString NameAt(int index) const { return m_entries.at(size_t(index)).first; }
    Holder *ObjectAt(int index) const { return m_entries.at(size_t(index)).second.get(); }
    // Position of a name, -1 when missing.
    int IndexOf(const QString &name) const
    {
        const auto it = lowerBound(name);
        if (it != m_entries.end() && QString::compare(it->first, name, Qt::CaseInsensitive) == 0)
            return int(it - m_entries.begin());
        return -1;
    }

protected:
    // The holder of the name, created by makeHolder() when the name is missing.
    template <class Make>
    Holder *findOrAdd(const QString &name, Make makeHolder)
    {
        auto it = lowerBound(name);
        if (it != m_entries.end() && QString::compare(it->first, name, Qt::CaseInsensitive) == 0)
            return it->second.get();
        it = m_entries.emplace(it, name, makeHolder());
        return it->second.get();
    }

private:
    using Entry = std::pair<QString, std::unique_ptr<Holder>>;

    typename std::vector<Entry>::const_iterator lowerBound(const QString &name) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                [](const Entry &e, const QString &n) {
                                    return QString::compare(e.first, n, Qt::CaseInsensitive) < 0;
                                });
    }
    typename std::vector<Entry>::iterator lowerBound(const QString &name)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                [](const Entry &e, const QString &n) {
                                    return QString::compare(e.first, n, Qt::CaseInsensitive) < 0;
                                });
    }

    std::vector<Entry> m_entries;
    quint64 m_generation = 0;
};

// Named values: the published properties of the data modules and the session
// settings of the main window, shared with plug-ins by name.
class TPropertyList : public SortedNameList<TVarObject> {
public:
    TPropertyList() = default;

    // The holder of the name; a missing name is added first holding an empty text.
    virtual TVarObject *GetVarObject(const QString &name);
    // Stores the value under the name, adding the name when missing.
    virtual void SetValue(const QString &name, const QVariant &value);

    // Typed access for the owners' properties, one key per property. A value
    // that cannot be read as the type (never written, or no such value)
    // raises VariantConversionError with a message that names the key.
    QString getString(const QString &key) { return variantToString(GetVarObject(key)->GetValue()); }
    bool getBool(const QString &key);
    int getInt(const QString &key);
    double getDouble(const QString &key);
    QDate getDate(const QString &key);

    void setString(const QString &key, const QString &value) { SetValue(key, value); }
    void setBool(const QString &key, bool value) { SetValue(key, value); }
    void setInt(const QString &key, int value) { SetValue(key, value); }
    void setDouble(const QString &key, double value) { SetValue(key, value); }
    void setDate(const QString &key, const QDate &value) { SetValue(key, value); }
};

// Named dataset event handlers, attached by name to datasets of other modules.
class TDataSetNotifyEventList : public SortedNameList<TDataSetNotifyEventObject> {
public:
    TDataSetNotifyEventList() = default;

    // The handler of the name; a missing name is added holding a null handler.
    virtual TDataSetNotifyEvent GetEvent(const QString &name);
    // Stores the handler under the name, replacing the one stored before.
    virtual void SetEvent(const QString &name, const TDataSetNotifyEvent &event);
};

} // namespace core
