#pragma once

// The walk's steps across the year's end, once the working year has moved
// on: documents of the old year saved, deleted and transformed after the new
// year is opened, an opening typed in the old year, and a purchase of the
// new year dated in December. A second opening comes from the walk's own
// "Giacenza iniziale" step. Each runs through the program's commands, as a
// person does, and leaves the clock and the working year as it found them.

#include <QAbstractButton>
#include <QDate>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <functional>
#include <utility>

namespace walk {

struct YearEndHands {
    // A document made as the firm makes it (type, customer or supplier, lines); false when not made.
    std::function<bool(const QString &, const QString &, const QList<std::pair<QString, double>> &)> makeDocument;
    // "Gestione anno contabile" to that year, the stock's questions answered as a person does.
    std::function<void(int)> changeYear;
    std::function<QDate()> today;
    std::function<void(const QDate &)> setToday;
    std::function<int()> workingYear;
    // The next window that comes up is worked by this.
    std::function<void(std::function<void(QDialog &)>)> plan;
    std::function<void(const char *)> trigger;
    // A delivery note of the old year picked in the documents' list (chooser, list, OK).
    std::function<void()> pickDeliveryNote;
};

inline void AddYearEndSteps(QList<std::pair<QString, std::function<void()>>> &out, const YearEndHands &h,
                            QRandomGenerator &rng)
{
    // Once the days have reached the new year (its working year moved on or not).
    if (h.today().year() < 2027)
        return;
    // The old year's work, on a day of it, then back to the new year.
    const auto inOldYear = [h](const QDate &day, const std::function<void()> &work) {
        const QDate today = h.today();
        h.setToday(day);
        h.changeYear(2026);
        if (h.workingYear() == 2026)
            work();
        h.setToday(today);
        h.changeYear(2027);
    };
    out.push_back({QStringLiteral("year's end: an invoice of 30/12/2026 typed after 2027 is opened"), [h, inOldYear, &rng] {
                       const double qty = double(1 + rng.bounded(5));
                       inOldYear(QDate(2026, 12, 30), [h, qty] {
                           h.makeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("PRESA16"), qty}});
                       });
                   }});
    out.push_back({QStringLiteral("year's end: a delivery note of 2026 deleted after 2027 is opened"), [h, inOldYear] {
                       inOldYear(QDate(2026, 12, 31), [h] {
                           h.pickDeliveryNote();
                           h.trigger("FileCancella");
                       });
                   }});
    out.push_back({QStringLiteral("year's end: a delivery note of 2026 turned into a document of 2027"), [h, &rng] {
                       const QDate today = h.today();
                       h.setToday(QDate(2026, 12, 31));
                       h.changeYear(2026);
                       if (h.workingYear() == 2026) {
                           h.pickDeliveryNote();
                           h.trigger("FileApri");
                       }
                       h.setToday(today);
                       h.changeYear(2027);
                       const QString into = rng.bounded(2) ? QStringLiteral("FA") : QStringLiteral("FD");
                       h.plan([into](QDialog &chooser) {
                           if (auto *list = chooser.findChild<QTreeWidget *>(QStringLiteral("ListView1")))
                               for (int i = 0; i < list->topLevelItemCount(); ++i)
                                   if (list->topLevelItem(i)->text(1) == into)
                                       list->setCurrentItem(list->topLevelItem(i));
                           if (auto *b = chooser.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                               QTest::mouseClick(b, Qt::LeftButton);
                       });
                       h.plan([](QDialog &dateForm) {
                           if (auto *b = dateForm.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                               QTest::mouseClick(b, Qt::LeftButton);
                       });
                       h.trigger("DocumentoTrasforma");
                   }});
    out.push_back({QStringLiteral("year's end: an opening dated 01/01/2027 typed in 2026"), [h, inOldYear] {
                       inOldYear(QDate(2027, 1, 1), [h] {
                           h.makeDocument(QStringLiteral("GI"), QString(), {{QStringLiteral("LED18"), 5}});
                       });
                   }});
    out.push_back({QStringLiteral("year's end: a purchase of 2027 dated 30/12/2026"), [h, &rng] {
                       const QDate today = h.today();
                       h.setToday(QDate(2026, 12, 30));
                       h.makeDocument(QStringLiteral("FF"), QStringLiteral("F0001"),
                                      {{QStringLiteral("PRESA16"), double(1 + rng.bounded(20))}});
                       h.setToday(today);
                   }});
}

} // namespace walk
