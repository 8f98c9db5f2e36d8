#pragma once

#include <optional>

#include "payment/charge_window.h"
#include "cards/deposits/renewal_ops.h"

// TFormjffs1 "收费窗体", the count-item renewal variant: every mode but "储值卡", "微信" chosen
// at first, the amount due written into every page; a page change only selects its mode, so what
// was typed on any page stays. "确定" settles the renewal; once committed the receipt can be
// printed from the records written.
class TFormjffs1 : public ChargeWindow {
    Q_OBJECT
  public:
    // `totals` are what the renewal window's "保存" read: amount due, uses bought, uses before.
    TFormjffs1(Services& services, const QString& fykh, const RenewalTotals& totals,
               QWidget* parent = nullptr);

    const std::optional<RenewalResult>& result() const { return result_; }

    // "打印小票": the receipt of the renewal as it stands, before it is confirmed.
    void printReceipt();

  protected:
    PageChangeReset pageChangeReset() const override;
    QString question(const Payment& payment) const override;
    void paymentCaptured(const Payment& payment) override;

  private:
    QString fykh_;
    RenewalTotals totals_;
    std::optional<RenewalResult> result_;
};
