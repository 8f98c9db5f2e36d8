#pragma once

#include <QDialog>

#include "core/services.h"
#include "operators/login_ops.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Tloginfm "用户登录": the code (preset with the code typed last time) and the numeric password.
// The dialog's result is whether an operator logged in.
class Tloginfm : public QDialog {
    Q_OBJECT
  public:
    explicit Tloginfm(Services& services, QWidget* parent = nullptr);

    QLineEdit* codeField() const { return code_; }
    QLineEdit* passwordField() const { return password_; }
    QLabel* hint() const { return hint_; }
    QPushButton* loginButton() const { return login_; }
    const LoginState& state() const { return state_; }
    bool accepted() const { return state_.accepted; }

    // "登录".
    void login();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Services& services_;
    LoginState state_;
    QLineEdit* code_;
    QLineEdit* password_;
    QLabel* hint_;
    QPushButton* login_;
};
