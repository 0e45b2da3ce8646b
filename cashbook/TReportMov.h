#pragma once

#include "cashbook/ReportRows.h"

#include <QDialog>

class QTableWidget;

namespace cashbook {

// The preview of a cash-book report: the title, the rows with their amounts
// and the total.
class TReportMov : public QDialog {
    Q_OBJECT
public:
    TReportMov(const QString &title, const std::vector<StampeRow> &rows, QWidget *parent = nullptr);

    QTableWidget *Rows = nullptr;
};

} // namespace cashbook
