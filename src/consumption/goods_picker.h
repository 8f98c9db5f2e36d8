#pragma once

#include "consumption/item_ops.h"
#include "core/picker_dialog.h"

class QLineEdit;
class RowsModel;

// TFormdcxhspr "商品信息": the catalogue entries a search found. "确定", a double click or Enter
// in the grid add the selected entry with "消费数量：" (empty counts 1) to the item list and close;
// "返回" closes without adding.
class TFormdcxhspr : public PickerDialog {
    Q_OBJECT
  public:
    TFormdcxhspr(Services& services, ItemMember member, QList<Row> goods, QWidget* parent = nullptr);

    RowsModel* model() const { return model_; }
    QLineEdit* quantity() const { return quantity_; }

  protected:
    // The reversal's picker adds reversal lines.
    TFormdcxhspr(Services& services, ItemMember member, QList<Row> goods, LineKind kind, QWidget* parent);
    bool chooseRow(const Row& row) override;

  private:
    Services& services_;
    ItemMember member_;
    LineKind kind_;
    RowsModel* model_;
    QLineEdit* quantity_;
};

// TFormdcxhsp "商品信息": the picker of the reversal item window.
class TFormdcxhsp : public TFormdcxhspr {
    Q_OBJECT
  public:
    TFormdcxhsp(Services& services, ItemMember member, QList<Row> goods, QWidget* parent = nullptr);
};
