/*
 * A charge window for money paid onto a card. The constructor offers every mode except stored
 * value, puts "实收金额" on three pages and hooks up "打印小票". `paymentCaptured` hands the payment to
 * the subclass's `settle`. Only when that succeeds does it open the cash drawer, offer the
 * committed receipt and pass control to `ChargeWindow`. `printReceipt` previews the receipt before
 * anything is settled.
 */
#include "cards/deposits/deposit_charge.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/prompt.h"
#include "platform/receipt_printer.h"

namespace {

// The stored-value mode is absent, so a deposit can never be paid from a card balance.
const QList<PaymentMode> kOffered{PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher,
                                  PaymentMode::Combined, PaymentMode::WechatAlipay};

} // namespace

DepositCharge::DepositCharge(Services& services, const QString& objectName, QWidget* parent)
    : ChargeWindow(services, parent) {
    setObjectName(objectName);
    setOfferedModes(kOffered);
    setReceivedCaption(tr("实收金额"), {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher});
    showReceiptControls(true);
    // The receipt controls are shown, but the confirm-time receipt option is hidden. After a
    // settlement, `paymentCaptured` asks its own print question instead.
    receiptOnConfirm()->hide();
    connect(receiptButton(), &QPushButton::clicked, this, &DepositCharge::printReceipt);
}

void DepositCharge::startWith(const QString& due) {
    start(due);
    // Every offered page gets the same due text, so switching pages never shows a different amount
    // due.
    for (PaymentMode mode : kOffered)
        amountDue(mode)->setText(due);
}

void DepositCharge::paymentCaptured(const Payment& payment) {
    const Outcome<Done> done = settle(payment);
    if (!done) {
        // Nothing was written: the operator may correct the payment and confirm again.
        services_.prompt.error(done.message(), done.refusal().caption);
        return;
    }
    // The drawer opens only after the deposit is settled, and only when the payment takes cash.
    if (takesCash(payment)) services_.receipts.openDrawer();
    if (services_.prompt.ask(printQuestion())) {
        const auto receipt = committedReceipt();
        // A failed read of the committed receipt is only reported; the deposit stays written and
        // the flow continues.
        if (receipt)
            services_.receipts.preview(receipt.value());
        else
            services_.prompt.error(receipt.message());
    }
    // The base handler runs last, and only on a successful settlement.
    ChargeWindow::paymentCaptured(payment);
}

void DepositCharge::printReceipt() {
    // A blank received amount takes that page's amount due, so the preview shows a full payment.
    // For example, a blank cash page with 100 due previews as 100 received.
    for (PaymentMode mode : {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher})
        if (amountReceived(mode)->text().trimmed().isEmpty())
            amountReceived(mode)->setText(amountDue(mode)->text());
    // Blank parts of a combined payment become "0", so the preview finds a number in every part.
    for (PaymentMode part :
         {PaymentMode::Cash, PaymentMode::StoredValue, PaymentMode::CreditCard, PaymentMode::Voucher})
        if (combinedPart(part)->text().trimmed().isEmpty()) combinedPart(part)->setText("0");
    const auto receipt = previewReceipt();
    if (!receipt) {
        services_.prompt.error(receipt.message());
        return;
    }
    services_.receipts.preview(receipt.value());
}
