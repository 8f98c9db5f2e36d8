#pragma once

#include "cards/lifecycle/card_password_form.h"

// TFormfygs "会员挂失": reports a member card lost.
class TFormfygs : public CardPasswordForm {
    Q_OBJECT
  public:
    TFormfygs(Services& services, const Row& card, QWidget* parent = nullptr);
    // "挂失".
    void confirm() override;
};
