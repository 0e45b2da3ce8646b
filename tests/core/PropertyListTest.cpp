/*
 * Checks the case-insensitive name lists: TPropertyList, which keeps one value holder per name,
 * and TDataSetNotifyEventList, which keeps one dataset handler per name. Names are compared
 * without case, keep the spelling they were first added with, and are enumerated in name order.
 * Reading a missing name adds an entry, and the typed getters convert the stored value or raise
 * VariantConversionError. TrackingList replaces the holder factory to count how many holders are
 * still alive after Clear and destruction.
 */
#include "core/PropertyList.h"

#include <gtest/gtest.h>

#include <QDate>

using core::TDataSetNotifyEvent;
using core::TDataSetNotifyEventList;
using core::TPropertyList;
using core::VariantConversionError;

// The holder pointer taken through one spelling stays valid when the value is set through another
// spelling. It sees the new value, and no second entry appears.
TEST(TPropertyList, NamesCompareWithoutCase)
{
    TPropertyList list;
    list.SetValue(QStringLiteral("CodCli"), QStringLiteral("C001"));
    core::TVarObject *holder = list.GetVarObject(QStringLiteral("CODCLI"));
    EXPECT_EQ(holder->GetValue().toString(), QStringLiteral("C001"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.NameAt(0), QStringLiteral("CodCli"));
    list.SetValue(QStringLiteral("codcli"), QStringLiteral("C002"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(holder->GetValue().toString(), QStringLiteral("C002"));
}

// GetVarObject on an unknown name inserts an entry holding an empty string. Looking it up again
// under any case returns that same holder.
TEST(TPropertyList, ReadingAMissingNameAddsOneEmptyEntry)
{
    TPropertyList list;
    core::TVarObject *first = list.GetVarObject(QStringLiteral("Nuovo"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(first->GetValue().typeId(), QMetaType::QString);
    EXPECT_TRUE(first->GetValue().toString().isEmpty());
    EXPECT_EQ(list.GetVarObject(QStringLiteral("NUOVO")), first);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.getString(QStringLiteral("nuovo")), QString());
}

// Ordering ignores case, so "beta" comes before "delta" and "GAMMA". ObjectAt and GetVarObject
// reach the same holder, and IndexOf gives -1 for a name that is absent.
TEST(TPropertyList, EnumeratesInNameOrder)
{
    TPropertyList list;
    for (const char *name : {"zeta", "Alfa", "beta", "GAMMA", "delta"})
        list.SetValue(QString::fromLatin1(name), 1);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) {
        names << list.NameAt(i);
        EXPECT_EQ(list.ObjectAt(i), list.GetVarObject(list.NameAt(i)));
    }
    EXPECT_EQ(names, (QStringList{"Alfa", "beta", "delta", "GAMMA", "zeta"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("Delta")), 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("epsilon")), -1);
}

// Before a key is set, no typed getter can convert its value, just as empty text fails in the
// table of the next test. setString fills a key for getString with no conversion at all.
TEST(TPropertyList, TypedGetterOfAnUnsetKeyRaisesUntilSet)
{
    TPropertyList list;
    EXPECT_THROW(list.getBool(QStringLiteral("Precisione")), VariantConversionError);
    EXPECT_THROW(list.getInt(QStringLiteral("NrInt")), VariantConversionError);
    EXPECT_THROW(list.getDouble(QStringLiteral("TotIpo")), VariantConversionError);
    EXPECT_THROW(list.getDate(QStringLiteral("Giorno")), VariantConversionError);

    list.setBool(QStringLiteral("Precisione"), true);
    list.setInt(QStringLiteral("NrInt"), -1);
    list.setDouble(QStringLiteral("TotIpo"), 12.5);
    list.setDate(QStringLiteral("Giorno"), QDate(2004, 3, 5));
    list.setString(QStringLiteral("TipoDoc"), QStringLiteral("FT"));
    EXPECT_TRUE(list.getBool(QStringLiteral("PRECISIONE")));
    EXPECT_EQ(list.getInt(QStringLiteral("nrint")), -1);
    EXPECT_DOUBLE_EQ(list.getDouble(QStringLiteral("TotIpo")), 12.5);
    EXPECT_EQ(list.getDate(QStringLiteral("Giorno")), QDate(2004, 3, 5));
    EXPECT_EQ(list.getString(QStringLiteral("TipoDoc")), QStringLiteral("FT"));
}

// getBool accepts "True" and "false" in any case, or any number, which counts as true unless it is
// zero. getDouble accepts a comma or a point as decimal mark, surrounding blanks and an exponent.
// Empty text, words, thousands marks as in "1.234,5" and "inf" are refused by both getters.
TEST(TPropertyList, TextConvertsToTheTypeAskedFor)
{
    struct Case {
        const char *text;
        bool isBool;
        bool boolValue;
        bool isNumber;
        double number;
    };
    const Case cases[] = {
        {"True", true, true, false, 0},      {"false", true, false, false, 0},
        {"0", true, false, true, 0},         {"-1", true, true, true, -1},
        {" 12,5 ", true, true, true, 12.5},  {"12.5", true, true, true, 12.5},
        {"1e3", true, true, true, 1000},     {"", false, false, false, 0},
        {"abc", false, false, false, 0},     {"1.234,5", false, false, false, 0},
        {"inf", false, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TPropertyList list;
        list.setString(QStringLiteral("k"), QString::fromLatin1(c.text));
        if (c.isBool)
            EXPECT_EQ(list.getBool(QStringLiteral("k")), c.boolValue);
        else
            EXPECT_THROW(list.getBool(QStringLiteral("k")), VariantConversionError);
        if (c.isNumber)
            EXPECT_DOUBLE_EQ(list.getDouble(QStringLiteral("k")), c.number);
        else
            EXPECT_THROW(list.getDouble(QStringLiteral("k")), VariantConversionError);
    }
}

// Text to integer rounds half to even, as "2,5" to 2 shows. Text or a double outside the int range
// raises instead of wrapping.
TEST(TPropertyList, NumbersAndTextConvertBothWays)
{
    TPropertyList list;
    list.setString(QStringLiteral("MaxRiga"), QStringLiteral("50"));
    EXPECT_EQ(list.getInt(QStringLiteral("MaxRiga")), 50);
    list.setString(QStringLiteral("Mezzo"), QStringLiteral("2,5"));
    EXPECT_EQ(list.getInt(QStringLiteral("Mezzo")), 2); // half to even, as before
    list.setString(QStringLiteral("Troppo"), QStringLiteral("99999999999"));
    EXPECT_THROW(list.getInt(QStringLiteral("Troppo")), VariantConversionError);
    list.setDouble(QStringLiteral("Grande"), 1e20);
    EXPECT_THROW(list.getInt(QStringLiteral("Grande")), VariantConversionError);

    // Going the other way, a double prints with a point, a bool as "True" and as 1, and a date as
    // day/month/year with two-digit day and month.
    list.setInt(QStringLiteral("Numero"), 42);
    EXPECT_EQ(list.getString(QStringLiteral("Numero")), QStringLiteral("42"));
    list.setDouble(QStringLiteral("Totale"), 12.5);
    EXPECT_EQ(list.getString(QStringLiteral("Totale")), QStringLiteral("12.5"));
    list.setBool(QStringLiteral("Flag"), true);
    EXPECT_EQ(list.getString(QStringLiteral("Flag")), QStringLiteral("True"));
    EXPECT_EQ(list.getInt(QStringLiteral("Flag")), 1);
    list.setDate(QStringLiteral("Data"), QDate(2001, 1, 1));
    EXPECT_EQ(list.getString(QStringLiteral("Data")), QStringLiteral("01/01/2001"));
}

// A date is read from day/month/year text, from ISO text, or from a day number whose fraction is
// dropped. A day that does not exist in its month, such as 31 in February, raises.
TEST(TPropertyList, DatesFromTextAndDayNumbers)
{
    TPropertyList list;
    list.setString(QStringLiteral("a"), QStringLiteral("01/01/2001"));
    list.setString(QStringLiteral("b"), QStringLiteral("2001-01-01"));
    list.setDouble(QStringLiteral("c"), 36892.75); // days since 30/12/1899
    list.setString(QStringLiteral("d"), QStringLiteral("31/02/2001"));
    EXPECT_EQ(list.getDate(QStringLiteral("a")), QDate(2001, 1, 1));
    EXPECT_EQ(list.getDate(QStringLiteral("b")), QDate(2001, 1, 1));
    EXPECT_EQ(list.getDate(QStringLiteral("c")), QDate(2001, 1, 1));
    EXPECT_THROW(list.getDate(QStringLiteral("d")), VariantConversionError);
}

namespace {

// Increments the shared counter when built and decrements it when destroyed, so the counter shows
// how many holders are alive.
class TrackedHolder : public core::TVarObject {
public:
    explicit TrackedHolder(int *alive) : m_alive(alive) { ++*m_alive; }
    ~TrackedHolder() override { --*m_alive; }

private:
    int *m_alive;
};

// A list whose holders count themselves, to see that Clear and destruction dispose of them.
class TrackingList : public TPropertyList {
public:
    explicit TrackingList(int *alive) : m_alive(alive) {}
    // SetValue goes through this override, as the count of 3 after three SetValue calls shows, so
    // every holder the list creates is tracked.
    core::TVarObject *GetVarObject(const QString &name) override
    {
        return findOrAdd(name, [this] { return std::make_unique<TrackedHolder>(m_alive); });
    }

private:
    int *m_alive;
};

} // namespace

// Clear destroys every holder and leaves the list usable for new entries. The list's destructor
// then destroys the two added after Clear.
TEST(TPropertyList, ClearAndDestructionDisposeOfEveryHolder)
{
    int alive = 0;
    {
        TrackingList list(&alive);
        for (const char *name : {"a", "b", "c"})
            list.SetValue(QString::fromLatin1(name), 1);
        EXPECT_EQ(alive, 3);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(alive, 0);
        list.SetValue(QStringLiteral("d"), 2);
        list.SetValue(QStringLiteral("e"), 2);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

// A missing name yields an empty std::function and adds an entry, so Count is 1 and the entry's
// handler is empty as well.
TEST(TDataSetNotifyEventList, MissingNameGivesANullHandlerAndAddsIt)
{
    TDataSetNotifyEventList list;
    const TDataSetNotifyEvent handler = list.GetEvent(QStringLiteral("CalcPrezzi"));
    EXPECT_FALSE(handler);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.ObjectAt(0)->GetEvent());
}

namespace {

// A handler that says which one it is.
struct TaggedHandler {
    int id;
    void operator()(engine::Dataset &) const {}
};

} // namespace

// The second SetEvent replaces the handler under the name's first spelling instead of adding a
// second entry.
TEST(TDataSetNotifyEventList, SetEventTwiceKeepsOneEntryWithTheSecondHandler)
{
    TDataSetNotifyEventList list;
    list.SetEvent(QStringLiteral("CalcPrezzi"), TaggedHandler{1});
    list.SetEvent(QStringLiteral("CALCPREZZI"), TaggedHandler{2});
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.NameAt(0), QStringLiteral("CalcPrezzi"));
    const TDataSetNotifyEvent handler = list.GetEvent(QStringLiteral("calcprezzi"));
    ASSERT_TRUE(handler);
    ASSERT_NE(handler.target<TaggedHandler>(), nullptr);
    EXPECT_EQ(handler.target<TaggedHandler>()->id, 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}
