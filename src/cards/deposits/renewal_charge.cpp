#include "cards/deposits/renewal_charge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "cards/deposits/deposit_receipt.h"
#include "core/money.h"
#include "platform/prompt.h"
#include "platform/report.h"

namespace {

const QList<PaymentMode> kOffered{PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher,
                                  PaymentMode::Combined, PaymentMode::WechatAlipay};

} // namespace

TFormjffs1::TFormjffs1(Services& services, const QString& fykh, const RenewalTotals& totals, QWidget* parent)
    : ChargeWindow(services, parent), fykh_(fykh), totals_(totals) {
    setObjectName("TFormjffs1");
    setOfferedModes(kOffered);
    setReceivedCaption(tr("实收金额"), {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher});
    showReceiptControls(true);
    receiptOnConfirm()->hide();
    const QString due = shortestText(totals.amount);
    start(due);
    for (PaymentMode mode : kOffered)
        amountDue(mode)->setText(due);
    method()->setCurrentText(tr("微信"));
    connect(receiptButton(), &QPushButton::clicked, this, &TFormjffs1::printReceipt);
}

ChargeWindow::PageChangeReset TFormjffs1::pageChangeReset() const {
    return {false, false};
}

QString TFormjffs1::question(const Payment& p) const {
    if (p.mode == PaymentMode::WechatAlipay)
        return tr("您确定要采用：") + p.method + tr("收费：") + p.dueText + tr("元吗？");
    return ChargeWindow::question(p);
}

void TFormjffs1::paymentCaptured(const Payment& payment) {
    const Outcome<RenewalResult> done = renewCountItems(services_, fykh_, payment);
    if (!done) {
        // Nothing was written: the operator may correct the payment and confirm again.
        services_.prompt.error(done.message(), done.refusal().caption);
        return;
    }
    result_ = done.value();
    if (services_.prompt.ask(tr("计次续费成功，您确定要打印小票吗？"))) {
        const auto receipt = committedDepositReceipt(services_, result_->serial, tr("本次充值"),
                                                     result_->usesBought, result_->usesAfter);
        if (receipt)
            services_.reports.preview(receipt.value());
        else
            services_.prompt.error(receipt.message());
    }
    ChargeWindow::paymentCaptured(payment);
}

void TFormjffs1::printReceipt() {
    for (PaymentMode mode : {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher})
        if (amountReceived(mode)->text().trimmed().isEmpty())
            amountReceived(mode)->setText(amountDue(mode)->text());
    for (PaymentMode part :
         {PaymentMode::Cash, PaymentMode::StoredValue, PaymentMode::CreditCard, PaymentMode::Voucher})
        if (combinedPart(part)->text().trimmed().isEmpty()) combinedPart(part)->setText("0");
    double paid = 0;
    if (!parseNumber(amountDue(currentMode())->text().trimmed(), &paid)) paid = totals_.amount;
    const auto receipt = renewalPreviewReceipt(services_, fykh_, paid, totals_);
    if (!receipt) {
        services_.prompt.error(receipt.message());
        return;
    }
    services_.reports.preview(receipt.value());
}
