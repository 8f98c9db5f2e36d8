/*
 * Declares the goods settings window. The public accessors hand out its four panels, the category
 * filter, the search box and the current goods query; the action methods are the ones the panels'
 * buttons call and can also be called directly.
 */
#pragma once

#include "basicdata/goods_ops.h"
#include "basicdata/grid_panel.h"
#include "core/child_window.h"

class QComboBox;
class QLineEdit;

// TFormspsz "商品信息设置": categories, the goods and services catalogue with its stock
// movements, exchange goods and the reminder intervals.
class TFormspsz : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormspsz(Services& services, QWidget* parent = nullptr);

    GridPanel* categories() const { return categories_; }
    GridPanel* goods() const { return goods_; }
    GridPanel* exchangeGoods() const { return exchange_; }
    GridPanel* reminders() const { return reminders_; }
    QComboBox* filter() const { return filter_; }
    QLineEdit* search() const { return search_; }
    const GoodsQuery& goodsQuery() const { return query_; }

    void addCategory();
    void deleteCategory();
    void addGoods();
    void changeGoods();
    void deleteGoods();
    void bookStock();
    void showAllByName();
    void addExchangeGoods();
    void changeExchangeGoods();
    void deleteExchangeGoods();
    void addReminders();
    void changeReminder();
    void deleteReminder();

  private:
    QWidget* buildGoodsGroup();
    // Reloads the goods list and selects the row whose iid equals the one given.
    void reloadGoodsAt(const QVariant& iid);

    GridPanel* categories_;
    GridPanel* goods_;
    GridPanel* exchange_;
    GridPanel* reminders_;
    QComboBox* filter_;
    QLineEdit* search_;
    // Read by the goods loader on each reload; the filter and search handlers and showAllByName
    // rewrite it first.
    GoodsQuery query_;
};
