#include "cards/lifecycle/card_loss_window.h"

#include "cards/lifecycle/card_loss_ops.h"

#include <QLineEdit>

TFormfygs::TFormfygs(Services& services, const Row& card, QWidget* parent)
    : CardLossForm(services, card, "TFormfygs", tr("会员挂失"), tr("挂失"), parent) {}

void TFormfygs::confirm() {
    finish(reportCardLost(services_, check_, {cardNumber()->text(), password()->text()}),
           tr("会员挂失成功！"));
}
