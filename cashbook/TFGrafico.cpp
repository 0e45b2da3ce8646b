/*
 * Draws the chart window's two pages from report rows. setRows builds a new chart on each call: on
 * the bar page one bar per row, with a legend showing label and share; on the line page a running
 * line. It swaps the new chart into that page's view and deletes the chart it replaces. The
 * accessors look up the current line series and value axis in the line view's chart. Closing the
 * dialog turns back to the bar page.
 */
#include "cashbook/TFGrafico.h"

#include "core/Util.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace cashbook {

// Shares are taken of absolute amounts, so a negative row counts by its size and the shares add up
// to 100. For example, amounts 30 and -10 give a sum of 40 and shares of 75 and 25. A missing
// amount counts as zero, and when the sum is zero every share is 0, so there is no division by
// zero.
std::vector<double> RowPercentages(const std::vector<StampeRow> &rows)
{
    double sum = 0;
    for (const StampeRow &r : rows)
        sum += std::fabs(r.cifr.value_or(0));
    std::vector<double> pct;
    for (const StampeRow &r : rows)
        pct.push_back(sum == 0 ? 0 : std::fabs(r.cifr.value_or(0)) * 100 / sum);
    return pct;
}

namespace {

QChart *newChart(const QString &title1, const QString &title2)
{
    auto *chart = new QChart;
    // The two title lines are joined with an HTML line break, so the title shows as two lines.
    chart->setTitle(title1 + QStringLiteral("<br>") + title2);
    chart->setAnimationOptions(QChart::NoAnimation);
    // The value axes read as Italian amounts: decimal comma, dots between thousands.
    chart->setLocale(core::italianLocale());
    chart->setLocalizeNumbers(true);
    return chart;
}

} // namespace

TFGrafico::TFGrafico(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FGrafico"));
    setWindowTitle(QStringLiteral("Grafico"));
    setModal(true);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    BarView = new QChartView(this);
    LineView = new QChartView(this);
    BarView->setRenderHint(QPainter::Antialiasing);
    LineView->setRenderHint(QPainter::Antialiasing);
    PageControl1->addTab(BarView, QStringLiteral("Barre"));
    PageControl1->addTab(LineView, QStringLiteral("Linea"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(820, 560);
}

void TFGrafico::setRows(Page page, const QString &title1, const QString &title2,
                        const std::vector<StampeRow> &rows)
{
    QChart *chart = newChart(title1, title2);
    if (page == Bar) {
        auto *series = new QBarSeries;
        const std::vector<double> pct = RowPercentages(rows);
        // The legend labels are rebuilt only when the bar page is drawn, so drawing the line page
        // keeps the previous bar labels.
        m_legendLabels.clear();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Each row becomes its own bar set with a single value, so every bar has its own
            // legend entry. For example, a row whose share is 12.5 is labelled with its
            // description, two blanks and "12,5%".
            const QString label = rows[i].descrizion + QStringLiteral("  ")
                                  + core::italianLocale().toString(pct[i], 'f', 1) + QLatin1Char('%');
            auto *set = new QBarSet(label);
            set->append(rows[i].cifr.value_or(0));
            series->append(set); // each set takes the next colour of the theme
            m_legendLabels << label;
        }
        series->setLabelsVisible(false);
        chart->addSeries(series);
        auto *categories = new QBarCategoryAxis;
        // One blank category holds all the sets side by side, so the bottom axis shows no text.
        categories->append(QStringLiteral(" "));
        chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);
        auto *values = new QValueAxis;
        values->setLabelFormat(QStringLiteral("%.2f"));
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
        chart->legend()->setVisible(true);
        chart->legend()->setAlignment(Qt::AlignRight);
        // The new chart is set first and only then is the old one deleted, because the view still
        // holds the old chart until it is replaced.
        QChart *old = BarView->chart();
        BarView->setChart(chart);
        delete old;
    } else {
        auto *series = new QLineSeries;
        QPen pen(Qt::red);
        pen.setWidth(2);
        series->setPen(pen);
        series->setPointsVisible(false);
        auto *labels = new QCategoryAxis;
        labels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The rows hold the latest date first; the line runs from the
        // earliest date on the left to the latest on the right.
        m_linePoints.assign(rows.rbegin(), rows.rend());
        double low = 0, high = 0;
        for (size_t i = 0; i < m_linePoints.size(); ++i) {
            const double v = m_linePoints[i].cifr.value_or(0);
            series->append(double(i), v);
            labels->append(m_linePoints[i].descrizion, double(i)); // one row per date: labels differ
            // low and high start at the first point's value and then widen to take in each later
            // point.
            low = i == 0 ? v : std::min(low, v);
            high = i == 0 ? v : std::max(high, v);
        }
        // A single day is a level line across the chart, with its point marked.
        if (m_linePoints.size() == 1) {
            series->append(1.0, m_linePoints[0].cifr.value_or(0));
            series->setPointsVisible(true);
        }
        // With n rows the x range is 0 to n-1, and never less than 0 to 1. That lets a single row
        // span the width up to the extra point added at x 1.
        labels->setRange(0, std::max<double>(1, double(rows.size()) - 1));
        chart->addSeries(series);
        chart->addAxis(labels, Qt::AlignBottom);
        series->attachAxis(labels);
        auto *values = new QValueAxis;
        values->setLabelFormat(QStringLiteral("%.2f"));
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
        // A level balance still gets a value scale around it.
        if (!m_linePoints.empty() && low == high) {
            // The pad is a tenth of the value's size, but at least 1. For example, a balance of 50
            // gets a scale of 45 to 55, and a balance of 0 gets -1 to 1.
            const double pad = std::max(1.0, std::fabs(high) * 0.1);
            values->setRange(low - pad, high + pad);
        }
        chart->legend()->setVisible(false);
        QChart *old = LineView->chart();
        LineView->setChart(chart);
        delete old;
    }
    // The Page values are the tab indexes: Bar is tab 0 and Line is tab 1.
    PageControl1->setCurrentIndex(page);
}

QLineSeries *TFGrafico::lineSeries() const
{
    // Returns null when the line view has no chart yet, or when its chart holds no line series.
    QChart *chart = LineView ? LineView->chart() : nullptr;
    if (!chart)
        return nullptr;
    for (QAbstractSeries *s : chart->series())
        if (auto *line = qobject_cast<QLineSeries *>(s))
            return line;
    return nullptr;
}

QValueAxis *TFGrafico::lineValueAxis() const
{
    // Returns null when the line view has no chart yet, or when its chart has no vertical value
    // axis.
    QChart *chart = LineView ? LineView->chart() : nullptr;
    if (!chart)
        return nullptr;
    for (QAbstractAxis *a : chart->axes(Qt::Vertical))
        if (auto *v = qobject_cast<QValueAxis *>(a))
            return v;
    return nullptr;
}

QStringList TFGrafico::legendLabels() const
{
    return m_legendLabels;
}

void TFGrafico::done(int result)
{
    // The window opens on the bar page next time.
    PageControl1->setCurrentIndex(Bar);
    QDialog::done(result);
}

} // namespace cashbook
