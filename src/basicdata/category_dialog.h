#pragma once

#include "basicdata/field_dialog.h"

// TFormsplbsz "商品类别设置": adds categories one after another.
class TFormsplbsz : public FieldDialog {
    Q_OBJECT
  public:
    explicit TFormsplbsz(Services& services, QWidget* parent = nullptr);
    void save() override;
};
