#pragma once

// A fixture of the main window (DocumentsFixture or one built on it) whose code
// fields are typed into by hand (see CodeFieldRuns.h): the program's own
// message boxes answered by keys, the clipboard put back as it was, the seeded
// runs of a field, and the sample chart's alphabet of an account field.

#include "XcbWindows.h"

#include "engine/Statement.h"
#include "tests/support/CodeFieldRuns.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace codefields {

template <class Fixture>
class ByHand : public Fixture {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        this->interaction = &boxes;
        Fixture::SetUp();
        clipboard = QGuiApplication::clipboard()->text();
    }
    void TearDown() override
    {
        Fixture::TearDown();
        if (hands.available())
            QGuiApplication::clipboard()->setText(clipboard);
    }

    // The chart of accounts as it stands.
    QList<ChartRow> chartRows()
    {
        QList<ChartRow> rows;
        engine::Statement st = this->db().prepare(QStringLiteral("SELECT CSP, Conto, Sottoconto, Partitario FROM PDC"));
        while (st.next())
            rows << ChartRow{st.textValue(0), st.textValue(1), st.textValue(2), st.textValue(3)};
        return rows;
    }

    // Runs `runs` seeded runs of a field; `one` gives a run's fault.
    void runAll(const QString &caption, const Alphabet &a, int runs, const std::function<QString(const EditRun &)> &one)
    {
        const quint32 seed = seedFor(caption);
        QRandomGenerator random(seed);
        int failures = 0;
        for (int i = 0; i < runsOr(runs) && failures < 3; ++i) {
            const EditRun r = randomRun(random, a);
            const QString fault = one(r);
            if (!fault.isEmpty()) {
                ++failures;
                ADD_FAILURE() << "TARVELLO_CODE_FIELDS_SEED=" << seed << ", run " << i << ": "
                              << r.describe().toStdString() << "\n  " << fault.toStdString();
            }
        }
        EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    }

    ProgramBoxes boxes{this->answers};
    testsupport::RealInput hands;
    PlainBox plain;
    QString clipboard;
};

// What a "Contropartita" is typed, pasted and left with on the sample chart
// with ledger accounts under 1200-0001 (C0001, C0002).
inline Alphabet contropartitaAlphabet()
{
    Alphabet a;
    a.initials = {QString(), QStringLiteral("4000-0001"), QStringLiteral("1200-0001-C0002"), QStringLiteral("3000-0002")};
    a.typed = {QStringLiteral("4000"), QStringLiteral("-0001"), QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("1"),
               QStringLiteral("2"), QStringLiteral("1200"), QStringLiteral("-c0001"), QStringLiteral("-C0002"),
               QStringLiteral("0002"), QStringLiteral(" "), QStringLiteral("9"), QStringLiteral("1200-0001")};
    a.pasted = {QStringLiteral("4000-0002"), QStringLiteral("1200-0001"), QStringLiteral("4000"),
                QStringLiteral("1200-0001-c0001"), QStringLiteral(" 3100-0003 ")};
    a.wholes = a.pasted + QStringList{QStringLiteral("1200-0001-C0002"), QStringLiteral("3000-0001"), QStringLiteral("2100-0001"),
                                      QStringLiteral("4000-0003"), QStringLiteral("3000-0001 "), QStringLiteral("1300")};
    return a;
}

} // namespace codefields
