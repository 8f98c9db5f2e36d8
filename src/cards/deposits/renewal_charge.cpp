/*
 * Count-item renewal variant of the deposit charge window. It opens showing the pending total and
 * "微信", and keeps typed amounts when the page changes. "确定" settles through renewCountItems, whose
 * result the renewal window reads through result(). Receipts come from the settled serial or,
 * before settling, from the totals.
 */
#include "cards/deposits/renewal_charge.h"

#include <QComboBox>
#include <QLineEdit>

#include "cards/deposits/deposit_receipt.h"
#include "core/money.h"

TFormjffs1::TFormjffs1(Services& services, const QString& fykh, const RenewalTotals& totals, QWidget* parent)
    : DepositCharge(services, "TFormjffs1", parent), fykh_(fykh), totals_(totals) {
    // Starts from the pending total's text.
    startWith(shortestText(totals.amount));
    method()->setCurrentText(tr("微信"));
}

ChargeWindow::PageChangeReset TFormjffs1::pageChangeReset() const {
    return {false, false};
}

QString TFormjffs1::question(const Payment& p) const {
    if (p.mode == PaymentMode::WechatAlipay)
        return tr("您确定要采用：") + p.method + tr("收费：") + p.dueText + tr("元吗？");
    return ChargeWindow::question(p);
}

// result_ is set only when the renewal succeeds, so result() stays empty after a refusal or
// cancel.
Outcome<Done> TFormjffs1::settle(const Payment& payment) {
    const Outcome<RenewalResult> done = renewCountItems(services_, fykh_, payment);
    if (!done) return done.refusal();
    result_ = done.value();
    return Done{};
}

QString TFormjffs1::printQuestion() const {
    return tr("计次续费成功，您确定要打印小票吗？");
}

Outcome<ReportDocument> TFormjffs1::committedReceipt() const {
    return committedDepositReceipt(services_, result_->serial, tr("本次充值"), result_->usesBought,
                                   result_->usesAfter);
}

Outcome<ReportDocument> TFormjffs1::previewReceipt() const {
    double paid = 0;
    // If the current mode's amount does not parse, the preview falls back to the pending total.
    if (!parseNumber(amountDue(currentMode())->text().trimmed(), &paid)) paid = totals_.amount;
    return renewalPreviewReceipt(services_, fykh_, paid, totals_);
}
