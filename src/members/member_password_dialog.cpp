/*
 * Implements the card-password prompt and the static gate confirmFor, which decides whether the
 * prompt is needed at all. confirmFor checks, in order, the card the caller already verified and
 * whether the card has a password, and only then runs the dialog. The dialog checks the typed text
 * with memberPasswordMatches and records a match in accepted_, which passwordAccepted reports
 * after the run.
 */
#include "members/member_password_dialog.h"

#include "core/key_filter.h"
#include "members/card_list_ops.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormxhmm::TFormxhmm(Services& services, const QString& fykh, QWidget* parent)
    : QDialog(parent), services_(services), fykh_(fykh) {
    setObjectName("TFormxhmm");
    setWindowTitle(tr("会员密码输入"));
    setModal(true);

    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    maskWithStars(password_);
    auto* note =
        new QLabel(tr("提示：随系统提供的演示会员卡（8001、8002、8003）没有密码，直接按“确定”即可。"), this);
    note->setWordWrap(true);
    note->setStyleSheet("color: red");
    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName("confirm");
    auto* cancelButton = new QPushButton(tr("取消"), this);
    cancelButton->setObjectName("cancel");

    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(tr("请输入会员密码："), this));
    field->addWidget(password_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TFormxhmm::confirm);
    connect(password_, &QLineEdit::returnPressed, this, &TFormxhmm::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &TFormxhmm::cancel);
}

// Clearing the field and the flag on every show keeps a reopened dialog from carrying over the
// last typed password or an earlier acceptance.
void TFormxhmm::showEvent(QShowEvent* event) {
    password_->clear();
    accepted_ = false;
    password_->setFocus();
    QDialog::showEvent(event);
}

void TFormxhmm::confirm() {
    // A failed read is shown as an error and keeps the dialog open, just like a wrong password, so
    // accepted_ turns true only on a confirmed match.
    const auto matches = memberPasswordMatches(services_.db, fykh_, password_->text());
    if (!matches) {
        services_.prompt.error(matches.message());
        return;
    }
    if (!matches.value()) {
        services_.prompt.warn(tr("密码输入不对！"));
        return;
    }
    accepted_ = true;
    accept();
}

void TFormxhmm::cancel() {
    accepted_ = false;
    reject();
}

bool TFormxhmm::confirmFor(Services& services, const QString& fykh, QWidget* parent,
                           const QString& verifiedFykh) {
    // When MemberPasswordCheck counts this card as verified for verifiedFykh, no database read is
    // made.
    if (MemberPasswordCheck(verifiedFykh).isVerified(fykh)) return true;
    const auto needed = memberNeedsPassword(services.db, fykh);
    // A failed read of the password requirement returns false, so the operation does not go ahead
    // unchecked.
    if (!needed) {
        services.prompt.error(needed.message());
        return false;
    }
    if (!needed.value()) return true;
    TFormxhmm prompt(services, fykh, parent);
    services.dialogs.run(prompt);
    // Any way of closing other than a matching password leaves accepted_ false, because showEvent
    // reset it.
    return prompt.passwordAccepted();
}
