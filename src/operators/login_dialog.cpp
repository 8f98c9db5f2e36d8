/*
 * Modal log-in dialog. The code field is preset from the settings' stored code, and both fields
 * are limited to seven characters. Enter moves from the code field to the password field, and from
 * the password field to the log-in button. login() hands both texts to attemptLogin and keeps one
 * LoginState across every attempt made in this dialog.
 */
#include "operators/login_dialog.h"

#include "core/settings.h"
#include "operators/password_key_filter.h"
#include "operators/user_ops.h"
#include "platform/prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Tloginfm::Tloginfm(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("Tloginfm");
    setWindowTitle(tr("用户登录"));
    setModal(true);

    code_ = new QLineEdit(services_.settings.strjczy, this);
    code_->setObjectName("code");
    code_->setMaxLength(7);
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    maskWithStars(password_);
    password_->setMaxLength(7);
    hint_ = new QLabel(tr("初始用户代码为 admin，初始口令为 %1，请登录后尽快修改口令！")
                           .arg(services_.settings.admin_password),
                       this);
    hint_->setObjectName("hint");
    // The hint naming the factory password shows only while admin's stored hash still matches that
    // password. Otherwise retireFactoryPassword gets a chance to drop it from the settings.
    const bool factory = adminHasFactoryPassword(services_);
    hint_->setVisible(factory);
    if (!factory) retireFactoryPassword(services_);
    login_ = new QPushButton(tr("登录"), this);
    auto* quit = new QPushButton(tr("退出"), this);
    // With auto-default off, Enter presses no button by itself. The returnPressed lambdas below
    // decide what Enter does.
    login_->setAutoDefault(false);
    quit->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(tr("用户代码："), code_);
    form->addRow(tr("口    令:"), password_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(login_);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint_);
    layout->addLayout(buttons);

    connect(code_, &QLineEdit::returnPressed, this, [this] {
        if (!code_->text().isEmpty()) password_->setFocus();
    });
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (!code_->text().isEmpty() && !password_->text().isEmpty()) login_->click();
    });
    connect(login_, &QPushButton::clicked, this, &Tloginfm::login);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    code_->setFocus();
}

void Tloginfm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set again half a second after showing, in addition to the constructor's setFocus.
    QTimer::singleShot(500, this, [this] { code_->setFocus(); });
}

void Tloginfm::login() {
    const auto outcome = attemptLogin(services_, state_, code_->text(), password_->text());
    if (outcome) {
        accept();
        return;
    }
    services_.prompt.warn(outcome.message(), outcome.refusal().caption);
    // The third failure sets ended, and the dialog closes rejected after the warning. Otherwise
    // focus goes to the password field when the refusal names it, and to the code field for any
    // other name or none.
    if (state_.ended) {
        reject();
        return;
    }
    (outcome.field() == "password" ? password_ : code_)->setFocus();
}
