#pragma once

#include "basicdata/field_dialog.h"

struct LevelRequest;

// TFormxzjb "会员级别设置": a new level stays for the next one; a changed level closes.
class TFormxzjb : public FieldDialog {
    Q_OBJECT
  public:
    explicit TFormxzjb(Services& services, QWidget* parent = nullptr);
    void fill(const LevelRequest& request);
    void save() override;
};
