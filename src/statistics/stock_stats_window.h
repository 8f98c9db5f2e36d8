#pragma once

#include "core/child_window.h"

class DateField;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QueryPage;

// TFormkctj "库存查询统计": the catalogue's stock with its value ("商品库存情况", report
// "库存统计报表") and the stock in and returns of a period ("商品时退货情况", report "进货统计报表").
class TFormkctj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormkctj(Services& services, QWidget* parent = nullptr);

    struct Tab {
        QueryPage* page = nullptr;
        QLineEdit* goods = nullptr;
        QComboBox* category = nullptr;
        DateField* from = nullptr; // movements only
        DateField* to = nullptr;
    };
    const Tab& stock() const { return stock_; }
    const Tab& movements() const { return movements_; }
    QTabWidget* tabs() const { return tabs_; }

  private:
    void addGoodsFilters(Tab& tab, const QString& name);

    QTabWidget* tabs_;
    Tab stock_;
    Tab movements_;
};
