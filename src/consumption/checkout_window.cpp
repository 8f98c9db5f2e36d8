/*
 * Settles a consumption from the item window through the shared charge window. Both public
 * constructors lead into one that stores the request, the total (empty becomes "0") and the
 * reversal flag. It sets the received caption for cash, card and voucher, and starts on the
 * stored-value page. Every page asks for the same total, and unless reversing, the card balance
 * must cover it. A captured payment is then settled or reversed with the session's current
 * appointment. On success the result is kept, the drawer may open and a receipt is offered.
 */
#include "consumption/checkout_window.h"

#include "consumption/consumption_receipt.h"
#include "consumption/counter_ops.h"
#include "core/session.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"
#include "platform/report.h"

TFormjffsxh::TFormjffsxh(Services& services, SettlementRequest request, const QString& total, QWidget* parent)
    : TFormjffsxh(services, std::move(request), total, false, parent) {}

TFormjffsxh::TFormjffsxh(Services& services, SettlementRequest request, const QString& total, bool reversal,
                         QWidget* parent)
    : ChargeWindow(services, parent), request_(std::move(request)), total_(total.isEmpty() ? "0" : total),
      reversal_(reversal) {
    setObjectName(reversal ? "TFormjffsxhtk" : "TFormjffsxh");
    if (reversal) setWindowTitle(tr("冲正消费窗体"));
    setReceivedCaption(tr("实收金额"), {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher});
    start(total_, PaymentMode::StoredValue);
}

std::optional<QString> TFormjffsxh::amountDueForPage(PaymentMode) const {
    return total_;
}

std::optional<double> TFormjffsxh::balanceToCover() const {
    // A reversal pays money back, so no balance limits it.
    if (reversal_) return std::nullopt;
    // The balance as it stands now; the settlement checks it again inside its transaction.
    const auto balance = cardBalance(services_.db, request_.member.fykh);
    // If the balance lookup fails or returns no value, nothing here limits the payment.
    if (!balance || !balance.value()) return std::nullopt;
    return *balance.value();
}

QString TFormjffsxh::question(const Payment& p) const {
    // WeChat/Alipay names the chosen method text and asks 收费 even for a reversal, because it
    // returns before the reversal check.
    if (p.mode == PaymentMode::WechatAlipay)
        return tr("您确定要采用") + p.method + tr("收费方式收费：") + p.dueText + tr("元吗？");
    if (!reversal_)
        return tr("您确定要采用") + paymentModeCaption(p.mode) + tr("收费方式收费：") + p.dueText +
               tr("元吗？");
    // The voucher question names "代金卷卡", as the counter staff know it.
    const QString mode = p.mode == PaymentMode::Voucher ? tr("代金卷卡") : paymentModeCaption(p.mode);
    return tr("您确定要采用") + mode + tr("收费方式冲正：") + p.dueText + tr("元吗？");
}

void TFormjffsxh::paymentCaptured(const Payment& payment) {
    // A copy is settled, so a refused attempt leaves request_ unchanged for the next try.
    SettlementRequest request = request_;
    request.payment = payment;
    request.appointment = services_.session.currentAppointment;
    const Outcome<SettlementResult> result =
        reversal_ ? settleReversal(services_, request) : settleCheckout(services_, request);
    if (!result) {
        // Nothing was written: the operator may correct the payment and confirm again.
        services_.prompt.error(result.message(), result.refusal().caption);
        return;
    }
    settled_ = result.value();
    // The drawer opens only for a normal checkout whose payment takes cash.
    if (!reversal_ && takesCash(payment)) services_.receipts.openDrawer();
    if (!reversal_ && services_.prompt.ask(tr("消费成功，您确定要打印消费单吗？")))
        printReceipt(settled_->pzhm);
    // The base class is reached only after a successful settlement; a refusal returns above.
    ChargeWindow::paymentCaptured(payment);
}

void TFormjffsxh::printReceipt(const QString& pzhm) {
    const Outcome<ReportDocument> receipt = consumptionReceipt(services_, pzhm);
    if (!receipt) {
        services_.prompt.error(receipt.message(), receipt.refusal().caption);
        return;
    }
    services_.receipts.print(receipt.value());
}

TFormjffsxhtk::TFormjffsxhtk(Services& services, SettlementRequest request, const QString& total,
                             QWidget* parent)
    : TFormjffsxh(services, std::move(request), total, true, parent) {}
