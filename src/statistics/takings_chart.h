#pragma once

#include <QWidget>

#include "statistics/shift_ops.h"

class QChartView;

// The takings of a period per day, stacked by payment mode (Qt Charts), shown under the figures
// of "综合统计" and "消费统计".
class TakingsChart : public QWidget {
    Q_OBJECT
  public:
    explicit TakingsChart(QWidget* parent = nullptr);

    void setTakings(const QList<DailyTakings>& takings);
    const QList<DailyTakings>& takings() const { return takings_; }
    // The days shown, as "MM-dd", and the payment modes stacked, in their order.
    QStringList days() const;
    QStringList modes() const;
    QChartView* view() const { return view_; }

  private:
    QChartView* view_;
    QList<DailyTakings> takings_;
};
