/*
 * Draws a stacked bar chart of takings per day, with one bar set per payment mode, inside a chart
 * view that fills the widget. setTakings keeps the list, clears the old series and axes, sums the
 * amounts per day and mode, and rebuilds both axes. days() and modes() read the kept list, so they
 * follow the last setTakings call.
 */
#include "statistics/takings_chart.h"

#include "core/money.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <map>

// The chart is created once here and refilled by each setTakings call.
TakingsChart::TakingsChart(QWidget* parent) : QWidget(parent) {
    setObjectName("takingsChart");
    view_ = new QChartView(new QChart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->chart()->setTitle(tr("每日营业金额（按付款方式）"));
    view_->chart()->legend()->setAlignment(Qt::AlignRight);
    view_->setMinimumHeight(220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

QStringList TakingsChart::days() const {
    QStringList out;
    for (const QDate& d : daysOf(takings_))
        out << d.toString("MM-dd");
    return out;
}

QStringList TakingsChart::modes() const {
    return modesOf(takings_);
}

void TakingsChart::setTakings(const QList<DailyTakings>& takings) {
    // takings_ must be assigned before days() is called for the x axis below.
    takings_ = takings;
    QChart* chart = view_->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    const QList<QDate> dayList = daysOf(takings);
    auto* series = new QStackedBarSeries;
    // Reversals are negative takings: they stack below the axis, so the range reaches down too.
    std::map<QDate, double> dayAbove, dayBelow;
    for (const QString& mode : modesOf(takings)) {
        auto* set = new QBarSet(mode);
        for (const QDate& day : dayList) {
            double amount = 0;
            // Entries for the same day and mode add up, and a missing pair gives 0, so every set
            // has one value per day.
            for (const DailyTakings& t : takings)
                if (t.day == day && t.mode == mode) amount += t.amount;
            *set << amount;
            (amount < 0 ? dayBelow : dayAbove)[day] += amount;
        }
        series->append(set);
    }
    double top = 0, bottom = 0;
    for (const auto& [day, total] : dayAbove)
        top = std::max(top, total);
    for (const auto& [day, total] : dayBelow)
        bottom = std::min(bottom, total);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(days());
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // The range is padded by a tenth. Day totals of 300 and 500 with a day's negatives at -40 give
    // -44 to 550 before nice numbers are applied. With no positive total, the top is 1.
    y->setRange(bottom * 1.1, top > 0 ? top * 1.1 : 1);
    y->applyNiceNumbers();
    y->setLabelFormat("%.0f");
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}
