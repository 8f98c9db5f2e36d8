#pragma once

#include <QHash>

#include "core/child_window.h"
#include "statistics/shift_ops.h"

class DateField;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QueryPage;
class TakingsChart;

// TFormzhtj "综合统计": the deposits of a period ("充值记录") and the takings of a period by
// payment mode and kind ("综合数据"), printed as the sheet "综合票据表". "交班统计" opens it with
// the current operator chosen, for the operator ending a shift.
class TFormzhtj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormzhtj(Services& services, QWidget* parent = nullptr);

    // Chooses the operator in every operator box ("交班统计").
    void setOperator(const QString& code);

    QTabWidget* tabs() const { return tabs_; }
    QueryPage* deposits() const { return deposits_; }
    // The period and operator fields of a tab: 0 "充值记录", 1 "综合数据".
    DateField* fromDate(int tab) const { return period_[tab].fromDate; }
    QLineEdit* fromTime(int tab) const { return period_[tab].fromTime; }
    DateField* toDate(int tab) const { return period_[tab].toDate; }
    QLineEdit* toTime(int tab) const { return period_[tab].toTime; }
    QComboBox* operatorBox(int tab) const { return period_[tab].czy; }
    // The value shown after a caption of "综合数据" ("现金消费：", ...), and the header line.
    QString figure(const QString& caption) const;
    QString periodLine() const;
    QString operatorLine() const;
    TakingsChart* chart() const { return chart_; }
    const std::optional<ShiftFigures>& figures() const { return figures_; }

    // "查询" and "打印" of "综合数据".
    void queryTakings();
    void printSheet();

  private:
    struct Period {
        DateField* fromDate = nullptr;
        QLineEdit* fromTime = nullptr;
        DateField* toDate = nullptr;
        QLineEdit* toTime = nullptr;
        QComboBox* czy = nullptr;
    };
    Period makePeriod(QWidget* owner);
    ShiftFilter filter(int tab) const;
    QWidget* buildTakingsTab();
    void focus(int tab, const QString& field);

    QTabWidget* tabs_;
    QueryPage* deposits_;
    Period period_[2];
    QLabel* periodLine_;
    QLabel* operatorLine_;
    QHash<QString, QLabel*> values_;
    TakingsChart* chart_;
    std::optional<ShiftFigures> figures_;
    QList<DailyTakings> takings_;
};
