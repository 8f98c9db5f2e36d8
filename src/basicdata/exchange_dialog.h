#pragma once

#include "basicdata/field_dialog.h"

struct ExchangeGoodsRequest;

// TFormdhspsz "商品设置": exchange goods; stays open after every save.
class TFormdhspsz : public FieldDialog {
    Q_OBJECT
  public:
    explicit TFormdhspsz(Services& services, QWidget* parent = nullptr);
    void fill(const ExchangeGoodsRequest& request);
    void save() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
