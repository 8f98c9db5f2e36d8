/*
 * Builds the loss report window on the card password form and passes its card number and password
 * to reportCardLost.
 */
#include "cards/lifecycle/card_loss_window.h"

#include "cards/lifecycle/card_loss_ops.h"

#include <QLineEdit>

TFormfygs::TFormfygs(Services& services, const Row& card, QWidget* parent)
    : CardPasswordForm(services, card, "TFormfygs", tr("会员挂失"), 380, parent) {
    addQueryLayout(tr("挂失"));
}

void TFormfygs::confirm() {
    finish(reportCardLost(services_, check_, {cardNumber()->text(), password()->text()}),
           tr("会员挂失成功！"));
}
