#pragma once

#include "core/child_window.h"

class DateField;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QueryPage;

// TFormsptj "商品查询统计": what was sold in a period, per goods item ("商品汇总统计", with the
// profit) and line by line ("商品消费明细").
class TFormsptj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormsptj(Services& services, QWidget* parent = nullptr);

    // The filters of one tab.
    struct Tab {
        QueryPage* page = nullptr;
        DateField* from = nullptr;
        DateField* to = nullptr;
        QComboBox* category = nullptr;
        QLineEdit* goods = nullptr;
    };
    const Tab& summary() const { return summary_; }
    const Tab& lines() const { return lines_; }
    QTabWidget* tabs() const { return tabs_; }

  private:
    void addFilters(Tab& tab, const QString& name);

    QTabWidget* tabs_;
    Tab summary_;
    Tab lines_;
};
