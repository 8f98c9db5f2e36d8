#pragma once

#include "basicdata/field_dialog.h"

// TFormtsspjg "提醒间隔": gives one goods item its interval, then closes.
class TFormtsspjg : public FieldDialog {
    Q_OBJECT
  public:
    TFormtsspjg(Services& services, const QString& spmc, QWidget* parent = nullptr);
    void save() override;
};

// TFormxgts "修改天数": changes the interval of one reminder row, then closes.
class TFormxgts : public FieldDialog {
    Q_OBJECT
  public:
    TFormxgts(Services& services, const QVariant& iid, const QString& spmc, const QString& tsjg,
              QWidget* parent = nullptr);
    void save() override;

  private:
    QVariant iid_;
};
