#pragma once

#include "basicdata/field_dialog.h"

struct EmployeeRequest;

// TFormxzyg "新增员工": leaving the name fills the pinyin code; a new employee stays for the
// next one, a changed one closes.
class TFormxzyg : public FieldDialog {
    Q_OBJECT
  public:
    explicit TFormxzyg(Services& services, QWidget* parent = nullptr);
    void fill(const EmployeeRequest& request);
    void save() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
