#pragma once

#include "cards/lifecycle/card_password_form.h"

// TFormgsbb "会员补办卡": gives a lost card a new number and password. Its fields by name:
// "oldFykh", "oldPassword", "fyxm", "newFykh", "newPassword", "confirmation".
class TFormgsbb : public CardPasswordForm {
    Q_OBJECT
  public:
    TFormgsbb(Services& services, const Row& card, QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return confirm_; }
    // The card's new number once the replacement is done.
    QString replacedBy() const { return replacedBy_; }

    // "确定".
    void confirm() override;

  private:
    QPushButton* confirm_;
    QString replacedBy_;
};
