#include "cards/deposits/recharge_charge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/money.h"
#include "platform/prompt.h"
#include "platform/report.h"

namespace {

const QList<PaymentMode> kOffered{PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher,
                                  PaymentMode::Combined, PaymentMode::WechatAlipay};

} // namespace

TFormjffs2::TFormjffs2(Services& services, const QString& fykh, const QString& due, const QString& credited,
                       const QString& remark, QWidget* parent)
    : ChargeWindow(services, parent), fykh_(fykh), credited_(credited), remark_(remark) {
    setObjectName("TFormjffs2");
    setOfferedModes(kOffered);
    setReceivedCaption(tr("实收金额"), {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher});
    showReceiptControls(true);
    receiptOnConfirm()->hide();
    // The customer says how he pays by WeChat or Alipay; nothing is assumed.
    method()->insertItem(0, QString());
    start(due);
    for (PaymentMode mode : kOffered)
        amountDue(mode)->setText(due);
    method()->setCurrentIndex(0);
    connect(receiptButton(), &QPushButton::clicked, this, &TFormjffs2::printReceipt);
}

ChargeWindow::PageChangeReset TFormjffs2::pageChangeReset() const {
    return {true, false};
}

QString TFormjffs2::question(const Payment& p) const {
    if (p.mode == PaymentMode::WechatAlipay)
        return tr("您确定要采用") + p.method + tr("收费方式收:") + p.dueText + tr("元吗？");
    return ChargeWindow::question(p);
}

void TFormjffs2::paymentCaptured(const Payment& payment) {
    const Outcome<RechargeResult> done = rechargeCard(services_, {fykh_, credited_, remark_, payment});
    if (!done) {
        // Nothing was written: the operator may correct the payment and confirm again.
        services_.prompt.error(done.message(), done.refusal().caption);
        return;
    }
    result_ = done.value();
    if (services_.prompt.ask(tr("充值成功，您确定要打印小票吗？"))) {
        const auto receipt = committedDepositReceipt(services_, result_->serial, tr("本次充值"));
        if (receipt)
            services_.reports.preview(receipt.value());
        else
            services_.prompt.error(receipt.message());
    }
    ChargeWindow::paymentCaptured(payment);
}

void TFormjffs2::printReceipt() {
    for (PaymentMode mode : {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher})
        if (amountReceived(mode)->text().trimmed().isEmpty())
            amountReceived(mode)->setText(amountDue(mode)->text());
    for (PaymentMode part :
         {PaymentMode::Cash, PaymentMode::StoredValue, PaymentMode::CreditCard, PaymentMode::Voucher})
        if (combinedPart(part)->text().trimmed().isEmpty()) combinedPart(part)->setText("0");
    const auto credited = parseMoney(credited_, MoneySign::Any);
    if (!credited) {
        services_.prompt.error(moneyRefusal(tr("实际续费"), credited_));
        return;
    }
    const auto receipt = rechargePreviewReceipt(services_, fykh_, *credited, tr("本次充值"));
    if (!receipt) {
        services_.prompt.error(receipt.message());
        return;
    }
    services_.reports.preview(receipt.value());
}
