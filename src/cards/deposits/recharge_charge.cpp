/*
 * The recharge variant of the deposit charge window. It keeps the card number, the credited text
 * and the remark from the recharge window. `settle` passes them with the payment to `rechargeCard`
 * and stores the result, and `committedReceipt` later reads the receipt back by that result's
 * serial. `previewReceipt` works from the card's current balance instead.
 */
#include "cards/deposits/recharge_charge.h"

#include <QComboBox>

#include "cards/deposits/deposit_receipt.h"
#include "core/money.h"

TFormjffs2::TFormjffs2(Services& services, const QString& fykh, const QString& due, const QString& credited,
                       const QString& remark, QWidget* parent)
    : DepositCharge(services, "TFormjffs2", parent), fykh_(fykh), credited_(credited), remark_(remark) {
    // The customer says how he pays by WeChat or Alipay; nothing is assumed.
    method()->insertItem(0, QString());
    // The blank method is inserted before `startWith` and selected after it, so the window opens
    // with no method chosen.
    startWith(due);
    method()->setCurrentIndex(0);
}

ChargeWindow::PageChangeReset TFormjffs2::pageChangeReset() const {
    // A page change empties the received amount and the parts, but keeps the chosen method.
    return {true, false};
}

QString TFormjffs2::question(const Payment& p) const {
    // The WeChat/Alipay question names the method the operator picked, followed by the amount due.
    if (p.mode == PaymentMode::WechatAlipay)
        return tr("您确定要采用") + p.method + tr("收费方式收:") + p.dueText + tr("元吗？");
    return ChargeWindow::question(p);
}

Outcome<Done> TFormjffs2::settle(const Payment& payment) {
    const Outcome<RechargeResult> done = rechargeCard(services_, {fykh_, credited_, remark_, payment});
    if (!done) return done.refusal();
    result_ = done.value();
    return Done{};
}

QString TFormjffs2::printQuestion() const {
    return tr("充值成功，您确定要打印小票吗？");
}

Outcome<ReportDocument> TFormjffs2::committedReceipt() const {
    // `result_` is set only by a successful `settle`, and `paymentCaptured` asks for this receipt
    // only after that success.
    return committedDepositReceipt(services_, result_->serial, tr("本次充值"));
}

Outcome<ReportDocument> TFormjffs2::previewReceipt() const {
    const auto credited = parseMoney(credited_, MoneySign::Any);
    // An unparseable credited text refuses the preview and names the field "实际续费".
    if (!credited) return Outcome<ReportDocument>::refuse(moneyRefusal(tr("实际续费"), credited_));
    return rechargePreviewReceipt(services_, fykh_, *credited, tr("本次充值"));
}
