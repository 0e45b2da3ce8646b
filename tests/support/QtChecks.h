/*
 * Replaces Qt's QVERIFY, QVERIFY2 and QCOMPARE with versions that report through GoogleTest's
 * ADD_FAILURE and then return from the enclosing function. same chooses a fuzzy comparison when
 * both values are floating point and == otherwise; shown turns each value into text for the
 * failure message. Because the macros return without a value they compile only in functions
 * returning void, and a failure inside a helper function leaves only that helper, not the test.
 */
#pragma once

// QVERIFY, QCOMPARE and the QTRY_ checks built on them, told to GoogleTest:
// Qt's own record a failure only in a QtTest run, so in a GoogleTest one a
// failed check would just leave the test, which then passes. Included in
// place of <QTest> by every test that uses them.

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace testsupport::qtchecks {

template <class A, class E>
bool same(const A &actual, const E &expected)
{
    // qFuzzyCompare's tolerance is relative, so 0.0 against a tiny nonzero value counts as
    // different; a float compared with an int goes through == instead.
    if constexpr (std::is_floating_point_v<A> && std::is_floating_point_v<E>)
        return qFuzzyCompare(actual, expected);
    else
        return actual == expected;
}

template <class T>
std::string shown(const T &value)
{
    // String literals arrive as char arrays, so they and C strings are quoted directly rather than
    // passed to QTest::toString.
    if constexpr (std::is_array_v<T> || std::is_same_v<std::decay_t<T>, const char *>)
        return std::string("\"") + value + "\"";
    else {
        // QTest::toString hands back a new[]-allocated string, or null for a type it cannot print,
        // hence the fallback text and delete[].
        char *text = QTest::toString(value);
        std::string out = text ? text : "(not printable)";
        delete[] text;
        return out;
    }
}

} // namespace testsupport::qtchecks

#undef QVERIFY
#undef QVERIFY2
#undef QCOMPARE

#define QVERIFY(statement)                                                                                   \
    do {                                                                                                     \
        if (!static_cast<bool>(statement)) {                                                                 \
            ADD_FAILURE() << "QVERIFY(" #statement ") failed";                                               \
            return;                                                                                          \
        }                                                                                                    \
    } while (false)

#define QVERIFY2(statement, description)                                                                     \
    do {                                                                                                     \
        if (!static_cast<bool>(statement)) {                                                                 \
            ADD_FAILURE() << "QVERIFY2(" #statement ") failed: " << (description);                           \
            return;                                                                                          \
        }                                                                                                    \
    } while (false)

#define QCOMPARE(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto &qtChecksActual = (actual);                                                               \
        const auto &qtChecksExpected = (expected);                                                           \
        if (!::testsupport::qtchecks::same(qtChecksActual, qtChecksExpected)) {                              \
            ADD_FAILURE() << "QCOMPARE(" #actual ", " #expected "): "                                        \
                          << ::testsupport::qtchecks::shown(qtChecksActual) << ", expected "                 \
                          << ::testsupport::qtchecks::shown(qtChecksExpected);                               \
            return;                                                                                          \
        }                                                                                                    \
    } while (false)
