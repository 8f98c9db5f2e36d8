#pragma once

#include <QDialog>

#include "consumption/exchange_ops.h"
#include "core/services.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RowsModel;
class TFormfykh;

// TFormdhsp "商品兑换": the member shown at the counter picks exchange goods one unit at a time
// against his points; "保存" makes the exchange, "取消" (or closing) leaves everything as it was.
class TFormdhsp : public QDialog {
    Q_OBJECT
  public:
    TFormdhsp(Services& services, ExchangeMember member, QWidget* parent = nullptr);

    QLineEdit* searchEdit() const { return search_; }
    QTableView* goodsGrid() const { return goodsGrid_; }
    RowsModel* goodsModel() const { return goodsModel_; }
    QTableView* pendingGrid() const { return pendingGrid_; }
    RowsModel* pendingModel() const { return pendingModel_; }
    QLabel* remainingLabel() const { return remaining_; }
    QPushButton* button(const QString& caption) const;

    void setGoodsRow(int row);
    // "选择》", "《删除", "保存"; "取消" is reject().
    void pick();
    void drop();
    void save();
    void reject() override;

  private:
    void showGoods(const QString& search, int keepIid = -1);
    void showPending();
    bool report(const Refusal& refusal);

    Services& services_;
    ExchangeMember member_;
    QLineEdit* search_;
    QTableView* goodsGrid_;
    RowsModel* goodsModel_;
    QTableView* pendingGrid_;
    RowsModel* pendingModel_;
    QLabel* remaining_;
};

// Gives the counter window its exchange buttons: "新增商品" opens TFormdhsp for the member shown,
// "删除商品" undoes the chosen exchange record. Neither asks for the member's password; the walk-in
// card may exchange goods that cost it no points.
void installPointsExchange(TFormfykh& counter);
