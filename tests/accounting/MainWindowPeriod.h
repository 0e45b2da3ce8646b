#pragma once

// The period Semprulo's main window lists and prints, typed as a person does,
// the month a final VAT register is printed for, and the print options.

#include "accounting/TFIntIVA.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TextReport.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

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

// "Stampa bollato"'s question for one month ("01) Gennaio"): "Mensile", the
// month, OK; what the dialog returns.
inline int answerMonthlyRegister(QDialog &d, const QString &month)
{
    auto *dialog = qobject_cast<accounting::TFIntIVA *>(&d);
    EXPECT_TRUE(dialog);
    if (!dialog)
        return int(QDialog::Rejected);
    dialog->show();
    QTest::mouseClick(dialog->RBMensile, Qt::LeftButton, {}, QPoint(6, dialog->RBMensile->height() / 2));
    dialog->ComboBox1->setCurrentIndex(dialog->ComboBox1->findText(month));
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    return dialog->result();
}

// The prints' options answered as the books' tests read them: no top margin,
// one heading line, pages of 60 lines, the pages counted from the start.
inline void answerPrintOptions(accounting::TWPrincipale &window)
{
    window.askPrintOptions = [w = &window]() {
        accounting::TextReport &r = w->ante().report();
        r.TopMargin = 0;
        r.HeadingLines = 1;
        r.LinesPerPage = 60;
        r.BottomMargin = 2;
        r.LastPageNumber = 0;
        return true;
    };
}

} // namespace acctfixture
