/*
 * Builds the loss cancel window on the card password form and passes its card number and password
 * to cancelCardLoss.
 */
#include "cards/lifecycle/card_loss_cancel_window.h"

#include "cards/lifecycle/card_loss_ops.h"

#include <QLineEdit>

TFormjgs::TFormjgs(Services& services, const Row& card, QWidget* parent)
    : CardPasswordForm(services, card, "TFormjgs", tr("会员解挂失"), 380, parent) {
    addQueryLayout(tr("解挂失"));
    setQueryHint(tr("请先输入会员卡号和会员密码再点击“查询会员”按钮"));
    // With this set, "查询会员" on an empty card number says nothing.
    silentWhenEmpty_ = true;
}

void TFormjgs::confirm() {
    finish(cancelCardLoss(services_, check_, {cardNumber()->text(), password()->text()}),
           tr("会员解挂失成功！"));
}
