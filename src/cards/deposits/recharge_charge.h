#pragma once

#include <optional>

#include "payment/charge_window.h"
#include "cards/deposits/recharge_ops.h"

// TFormjffs2 "收费窗体", the recharge variant: every mode but "储值卡" (money paid onto a card
// cannot come from it), the method of "微信支付宝" unchosen at first, the amount due written into
// every page and not refilled on a page change, which empties the amount received and the parts
// but leaves the method chosen. "确定" settles the recharge; once committed the receipt can be
// printed from the records written.
class TFormjffs2 : public ChargeWindow {
    Q_OBJECT
  public:
    // `credited` is the recharge window's "实际续费", `remark` its "备注说明".
    TFormjffs2(Services& services, const QString& fykh, const QString& due, const QString& credited,
               const QString& remark, QWidget* parent = nullptr);

    const std::optional<RechargeResult>& result() const { return result_; }
    QString remark() const { return remark_; }

    // "打印小票": the receipt of the recharge as it stands, before it is confirmed.
    void printReceipt();

  protected:
    PageChangeReset pageChangeReset() const override;
    QString question(const Payment& payment) const override;
    void paymentCaptured(const Payment& payment) override;

  private:
    QString fykh_;
    QString credited_;
    QString remark_;
    std::optional<RechargeResult> result_;
};
