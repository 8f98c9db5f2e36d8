#pragma once

#include "basicdata/field_dialog.h"
#include "basicdata/stock_ops.h"

class QRadioButton;

// TFormspjth "商品进退货": books one stock in or return for the goods row it was opened with.
class TFormspjth : public FieldDialog {
    Q_OBJECT
  public:
    TFormspjth(Services& services, const Row& goods, QWidget* parent = nullptr);
    void setDirection(StockDirection direction);
    StockDirection direction() const;
    QString quantityLabel() const;
    void save() override;

  private:
    Row goods_;
    QRadioButton* in_;
    QRadioButton* back_;
};
