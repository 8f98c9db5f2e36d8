#pragma once

#include "cards/lifecycle/card_password_form.h"

// TFormtkgl "退卡管理": pays the member out the card's balance and removes the card, once the
// member's password is typed and the operator confirms.
class TFormtkgl : public CardPasswordForm {
    Q_OBJECT
  public:
    TFormtkgl(Services& services, const Row& card, QWidget* parent = nullptr);

    QLineEdit* balance() const { return balance_; }
    QPushButton* confirmButton() const { return confirm_; }
    bool returned() const { return returned_; }

    // Leaving a card number: the name of the card behind number and password, or nothing.
    void leaveCardNumber();
    // Leaving the password: the name and the balance, or nothing.
    void leavePassword();
    // "确定", or Enter in the name.
    void confirm() override;

  protected:
    void leaveField(QLineEdit* field) override;

  private:
    void lookUp(bool withBalance);

    QLineEdit* balance_;
    QPushButton* confirm_;
    bool returned_ = false;
};
