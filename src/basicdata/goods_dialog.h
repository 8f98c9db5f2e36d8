#pragma once

#include "basicdata/field_dialog.h"

struct GoodsRequest;

// TFormspmcsz "商品名称设置": a new item stays open for the next one (goods code and stock flag
// kept), a changed item closes after "修改保存成功！".
class TFormspmcsz : public FieldDialog {
    Q_OBJECT
  public:
    explicit TFormspmcsz(Services& services, QWidget* parent = nullptr);
    void fill(const GoodsRequest& request);
    void save() override;

  private:
    // The commission mode is kept as the row has it; its group is not offered.
    QString commissionMode_;
};
