/*
 * Builds the replacement window on the card password form. It has the old number, old password and
 * name, then the new number, new password and confirmation. Enter runs through the five typed
 * fields to "确定". confirm gathers the fields by object name into a CardReplacement for
 * replaceCard.
 */
#include "cards/lifecycle/card_replacement_window.h"

#include "cards/lifecycle/card_replacement_ops.h"
#include "core/schema.h"
#include "platform/prompt.h"

#include <QLineEdit>
#include <QPushButton>

TFormgsbb::TFormgsbb(Services& services, const Row& card, QWidget* parent)
    : CardPasswordForm(services, card, "TFormgsbb", tr("会员补办卡"), 400, parent) {
    addCardFields("oldFykh", tr("原会员卡号"), "oldPassword", tr("原会员密码"), Kind::Shown);
    QLineEdit* newFykh = addField("newFykh", tr("现会员卡号"), Kind::Text);
    newFykh->setMaxLength(schema::columnWidth("fy_khkhb", "fykh"));
    QLineEdit* newPassword = addField("newPassword", tr("现会员密码"), Kind::Password);
    QLineEdit* confirmation = addField("confirmation", tr("确认密码"), Kind::Password);
    confirm_ = addButton(tr("确定"), "confirm", true, [this] { confirm(); });
    addButton(tr("返回"), "back", false, [this] { reject(); });
    setEnterOrder({cardNumber(), password(), newFykh, newPassword, confirmation},
                  [this] { confirm_->setFocus(); });
    // Leaving the old password looks up the name; leaving the old number does not.
    lookUpOn_ = {password()};
}

void TFormgsbb::confirm() {
    const CardReplacement request{field("oldFykh")->text(), field("oldPassword")->text(),
                                  field("newFykh")->text(), field("newPassword")->text(),
                                  field("confirmation")->text()};
    const auto done = replaceCard(services_, check_, request);
    if (!done) {
        services_.prompt.warn(done.message(), done.refusal().caption);
        // Refusal field names equal these fields' object names, so the focus lands on the named
        // field. A refusal with no field leaves the focus where it is.
        if (QLineEdit* target = field(done.field())) target->setFocus();
        return;
    }
    // replacedBy_ is set only when the replacement succeeded.
    replacedBy_ = done.value();
    services_.prompt.info(tr("补办成功！"));
    accept();
}
