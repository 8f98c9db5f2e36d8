#pragma once

#include "basicdata/field_dialog.h"

struct SchemeRequest;

// TFormxzyfzl "优惠信息": the kind box switches between the deposit panel (ratio) and the
// conversion panel (threshold and amount). It stays open after every save.
class TFormxzyfzl : public FieldDialog {
    Q_OBJECT
  public:
    explicit TFormxzyfzl(Services& services, QWidget* parent = nullptr);
    void fill(const SchemeRequest& request);
    void save() override;

    QWidget* depositPanel() const { return deposit_; }
    QWidget* conversionPanel() const { return conversion_; }

  protected:
    void enterFrom(const QString& name) override;
    void showEvent(QShowEvent* event) override;

  private:
    void showPanelForKind();
    void resetNumbers();

    QWidget* deposit_;
    QWidget* conversion_;
};
