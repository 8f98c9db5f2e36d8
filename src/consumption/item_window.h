#pragma once

#include <QDialog>
#include <functional>

#include "consumption/item_ops.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RowsModel;

// What the counter window hands to the item window: the member with his level's factors, and
// the balance and points it showed.
struct ItemWindowMember {
    ItemMember member;
    QString balance; // "卡内余额："
    QString points;  // "会员积分："
};

// TFormxzxh "消费信息": the goods and services of one money consumption, priced with the
// member's level discount, with the serving employee and a remark; "收费确定" opens the checkout
// and this window closes with it.
class TFormxzxh : public QDialog {
    Q_OBJECT
  public:
    TFormxzxh(Services& services, ItemWindowMember member, QWidget* parent = nullptr);

    QLineEdit* searchEdit() const { return search_; }
    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }
    QLineEdit* quantityEdit() const { return quantity_; }
    QLineEdit* priceEdit() const { return price_; }
    QLabel* totalLabel() const { return totalLabel_; }
    QLineEdit* amountEdit() const { return amount_; }
    QLineEdit* remarkEdit() const { return remark_; }
    QComboBox* employeeBox() const { return employee_; }
    QLineEdit* serviceDiscountEdit() const { return serviceDiscount_; }
    QLineEdit* productDiscountEdit() const { return productDiscount_; }
    QPushButton* button(const QString& caption) const;

    void search();
    void selectLine(int row);
    void changeLine();
    void deleteLine();
    void checkout();
    void reload();

  protected:
    TFormxzxh(Services& services, ItemWindowMember member, LineKind kind, QWidget* parent);
    void showEvent(QShowEvent* event) override;

  private:
    void showTotal();
    int currentRow() const;

    Services& services_;
    ItemWindowMember member_;
    LineKind kind_;
    qlonglong selectedIid_ = -1;
    QGroupBox* memberGroup_;
    QLineEdit* search_;
    QTableView* grid_;
    RowsModel* model_;
    QLineEdit* quantity_;
    QLineEdit* price_;
    QLabel* totalLabel_;
    QLineEdit* amount_;
    QLineEdit* remark_;
    QComboBox* employee_;
    QLineEdit* serviceDiscount_;
    QLineEdit* productDiscount_;
    QHash<QString, QPushButton*> buttons_;
};

// TFormxzxhtk "消费冲正信息": the lines of a reversal, entered positive as in the item window;
// its "收费确定" opens the reversal's charge window.
class TFormxzxhtk : public TFormxzxh {
    Q_OBJECT
  public:
    TFormxzxhtk(Services& services, ItemWindowMember member, QWidget* parent = nullptr);
};
