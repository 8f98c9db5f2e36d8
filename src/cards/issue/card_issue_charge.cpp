/*
 * Charge window for issuing a card: it offers cash, credit card, voucher, combined and
 * WeChat/Alipay, starts at deposit plus the pending count-item total, and asks that same full
 * amount on whichever mode page is turned to.
 */
#include "cards/issue/card_issue_charge.h"

#include "core/money.h"

TFormjffsbk::TFormjffsbk(Services& services, double deposit, double countAmount, QWidget* parent)
    : ChargeWindow(services, parent), deposit_(deposit), countAmount_(countAmount) {
    setObjectName("TFormjffsbk");
    setOfferedModes({PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher, PaymentMode::Combined,
                     PaymentMode::WechatAlipay});
    start(fullAmount());
}

QString TFormjffsbk::fullAmount() const {
    return shortestText(deposit_ + countAmount_);
}

std::optional<QString> TFormjffsbk::amountDueForPage(PaymentMode) const {
    return fullAmount();
}
