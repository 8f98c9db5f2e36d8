#pragma once

#include <QDialog>

#include "core/services.h"
#include "platform/database.h"

class QLineEdit;
class QPushButton;

// TFormtkgl "退卡管理": pays the member out the card's balance and removes the card, once the
// member's password is typed and the operator confirms.
class TFormtkgl : public QDialog {
    Q_OBJECT
  public:
    TFormtkgl(Services& services, const Row& card, QWidget* parent = nullptr);

    QLineEdit* cardNumber() const { return fykh_; }
    QLineEdit* password() const { return password_; }
    QLineEdit* name() const { return fyxm_; }
    QLineEdit* balance() const { return balance_; }
    QPushButton* confirmButton() const { return confirm_; }
    bool returned() const { return returned_; }

    // Leaving a card number: the name of the card behind number and password, or nothing.
    void leaveCardNumber();
    // Leaving the password: the name and the balance, or nothing.
    void leavePassword();
    // "确定", or Enter in the name.
    void confirm();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void lookUp(bool withBalance);

    Services& services_;
    QLineEdit* fykh_;
    QLineEdit* password_;
    QLineEdit* fyxm_;
    QLineEdit* balance_;
    QPushButton* confirm_;
    bool returned_ = false;
};
