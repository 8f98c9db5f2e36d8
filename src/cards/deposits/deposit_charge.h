#pragma once

#include "payment/charge_window.h"
#include "platform/outcome.h"
#include "platform/report.h"

// The "收费窗体" of a deposit onto a card, shared by the recharge (TFormjffs2) and the count-item
// renewal (TFormjffs1): every mode but "储值卡" (money paid onto a card cannot come from it),
// "实收金额" on the cash, credit card and voucher pages, the amount due written into every page
// and never refilled on a page change, and "打印小票" for the receipt as it stands. "确定" settles
// the deposit; once committed the receipt can be printed from the records written. Each variant
// keeps its own page-change rule, question and method chosen at first.
class DepositCharge : public ChargeWindow {
    Q_OBJECT
  public:
    // "打印小票": the receipt of the deposit as it stands, before it is confirmed.
    void printReceipt();

  protected:
    DepositCharge(Services& services, const QString& objectName, QWidget* parent);

    // Opens on the cash page with `due` as the amount due of every page.
    void startWith(const QString& due);

    // Settles the deposit with the confirmed payment in one operation; on a refusal nothing was
    // written and the window stays open for the operator to correct the payment.
    virtual Outcome<Done> settle(const Payment& payment) = 0;
    // The question after a settled deposit, and the receipt then read back from its records.
    virtual QString printQuestion() const = 0;
    virtual Outcome<ReportDocument> committedReceipt() const = 0;
    // The receipt of the deposit before it is settled.
    virtual Outcome<ReportDocument> previewReceipt() const = 0;

    void paymentCaptured(const Payment& payment) override;
};
