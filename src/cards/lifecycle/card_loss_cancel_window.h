#pragma once

#include "cards/lifecycle/card_password_form.h"

// TFormjgs "会员解挂失": cancels the loss report of a member card.
class TFormjgs : public CardPasswordForm {
    Q_OBJECT
  public:
    TFormjgs(Services& services, const Row& card, QWidget* parent = nullptr);
    // "解挂失".
    void confirm() override;
};
