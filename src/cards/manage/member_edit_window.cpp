/*
 * Opens the shared member dialog in edit mode for one card number and adds a checkbox for clearing
 * the password. It loads the card into the form and saves edits through updateMember. On success
 * it emits cardsChanged with the card number and closes.
 */
#include "cards/manage/member_edit_window.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "cards/issue/card_issue_ops.h"
#include "cards/issue/member_form.h"
#include "cards/manage/member_edit_ops.h"
#include "core/session.h"
#include "platform/prompt.h"

TFormxgfyk::TFormxgfyk(Services& services, const QString& fykh, QWidget* parent)
    : MemberDialog(services, "TFormxgfyk", tr("修改会员信息"), parent), fykh_(fykh) {
    form_->setEditMode();
    // Points change only through consumption and exchange; this window does not write them.
    form_->points()->setReadOnly(true);
    clearPassword_ = new QCheckBox(tr("清除会员密码"), this);
    clearPassword_->setObjectName("clearPassword");
    clearPassword_->setToolTip(tr("勾选后保存，此会员消费时不再需要输入密码"));
    // The checkbox is inserted at index 1 only when the dialog's layout is a QBoxLayout; otherwise
    // it is placed in no layout.
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(1, clearPassword_);
    load();
}

void TFormxgfyk::load() {
    form_->loadChoices();
    const Outcome<MemberFields> fields = loadMemberFields(services_.db, fykh_);
    if (!fields) {
        services_.prompt.info(fields.message());
        // A card that cannot be loaded leaves the window with saving and printing disabled.
        save_->setEnabled(false);
        print_->setEnabled(false);
        return;
    }
    form_->setFields(fields.value());
}

void TFormxgfyk::save() {
    MemberFields fields = form_->fields();
    // The card number is the one the dialog opened with, not whatever the form holds.
    fields.fykh = fykh_;
    fields.clearPassword = clearPassword_->isChecked();
    const Outcome<> saved = updateMember(services_, fields);
    if (!saved) {
        services_.prompt.info(saved.message());
        form_->focusField(saved.field());
        return;
    }
    services_.prompt.info(tr("修改成功！"));
    emit cardsChanged(fykh_);
    accept();
}
