#pragma once

#include "cashbook/ReportRows.h"

#include <QDialog>

class QTabWidget;

class QChartView;
class QChart;
class QLineSeries;
class QValueAxis;

namespace cashbook {

// The chart window: a page "Bar" with one bar per row (each in its own
// colour, a legend with label and percentage) and a page "Line" with the
// running balance as a red line. The two title lines go above the chart.
class TFGrafico : public QDialog {
    Q_OBJECT
public:
    explicit TFGrafico(QWidget *parent = nullptr);

    enum Page { Bar = 0, Line = 1 };

    // Draws the rows on the page, under the two title lines, and turns to it.
    void setRows(Page page, const QString &title1, const QString &title2, const std::vector<StampeRow> &rows);

    QTabWidget *PageControl1 = nullptr;
    QChartView *BarView = nullptr;
    QChartView *LineView = nullptr;

    // The legend labels of the bar chart ("label  12,5%"), for the tests.
    QStringList legendLabels() const;
    // The points of the line chart (label, value) from left to right, for the tests.
    std::vector<StampeRow> linePoints() const { return m_linePoints; }
    // The running-balance line as drawn (for checks).
    QLineSeries *lineSeries() const;
    QValueAxis *lineValueAxis() const;

    void done(int result) override;

private:
    std::vector<StampeRow> m_linePoints;
    QStringList m_legendLabels;
};

// The percentage of each row's amount in the sum of the amounts' sizes, as
// the bar chart's legend shows it.
std::vector<double> RowPercentages(const std::vector<StampeRow> &rows);

} // namespace cashbook
