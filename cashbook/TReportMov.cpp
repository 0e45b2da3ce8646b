#include "cashbook/TReportMov.h"

#include "cashbook/CashUtil.h"
#include "platform/Clock.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cashbook {

TReportMov::TReportMov(const QString &title, const std::vector<StampeRow> &rows, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportMov"));
    setWindowTitle(title);
    auto *heading = new QLabel(title, this);
    QFont f = heading->font();
    f.setPointSize(20);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    auto *printed = new QLabel(QStringLiteral("Stampato il ")
                                   + platform::clock().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                               this);
    printed->setAlignment(Qt::AlignRight);
    Rows = new QTableWidget(int(rows.size()) + 1, 2, this);
    Rows->horizontalHeader()->hide();
    Rows->verticalHeader()->hide();
    Rows->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (size_t i = 0; i < rows.size(); ++i) {
        Rows->setItem(int(i), 0, new QTableWidgetItem(rows[i].descrizion));
        auto *amount = new QTableWidgetItem(rows[i].cifr ? FormatAmount(*rows[i].cifr) : QString());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Rows->setItem(int(i), 1, amount);
    }
    auto *label = new QTableWidgetItem(QStringLiteral("Totale"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    Rows->setItem(int(rows.size()), 0, label);
    auto *total = new QTableWidgetItem(FormatAmount(RowsTotal(rows)));
    total->setFont(bold);
    total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Rows->setItem(int(rows.size()), 1, total);
    Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(printed);
    layout->addWidget(Rows, 1);
    resize(640, 560);
}

} // namespace cashbook
