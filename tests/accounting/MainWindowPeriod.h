#pragma once

// The period Semprulo's main window lists and prints, typed as a person does.

#include "accounting/TWPrincipale.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace acctfixture {

// The year and the months typed over, then "Aggiorna".
inline void typePeriod(accounting::TWPrincipale &window, const QString &year, const QString &m1, const QString &m2)
{
    for (auto [edit, text] : {std::pair{window.EAnno, year}, {window.EM1, m1}, {window.EM2, m2}}) {
        edit->selectAll();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(window.BAggiorna, Qt::LeftButton);
}

} // namespace acctfixture
