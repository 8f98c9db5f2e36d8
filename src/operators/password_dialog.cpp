/*
 * A modal prompt for a single password. PasswordKeyFilter limits the field to seven digits and
 * turns Enter into a click on "确定" once text has been typed.
 */
#include "operators/password_dialog.h"

#include "operators/password_key_filter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDialogfm::TDialogfm(Prompt& prompt, QWidget* parent) : QDialog(parent) {
    setObjectName("TDialogfm");
    setWindowTitle(tr("对话输入框"));
    setModal(true);
    field_ = new QLineEdit(this);
    field_->setObjectName("password");
    ok_ = new QPushButton(tr("确定"), this);
    auto* cancel = new QPushButton(tr("取消"), this);
    ok_->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // Enter in an empty field is consumed and does nothing, so the dialog stays open.
    new PasswordKeyFilter(field_, prompt, [this] {
        if (!field_->text().isEmpty()) ok_->click();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("请输入密码"), this));
    layout->addWidget(field_);
    layout->addWidget(new QLabel(tr("提示：密码为数字,且最长不超过7位！"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Accept and reject only set the dialog's result. password() reads the field the same way
    // after either one.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TDialogfm::password() const {
    return field_->text();
}
