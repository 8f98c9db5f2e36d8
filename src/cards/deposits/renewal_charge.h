#pragma once

#include <optional>

#include "cards/deposits/deposit_charge.h"
#include "cards/deposits/renewal_ops.h"

// TFormjffs1 "收费窗体", the count-item renewal variant of the deposit charge window: "微信"
// chosen at first; a page change only selects its mode, so what was typed on any page stays.
// "确定" settles the renewal.
class TFormjffs1 : public DepositCharge {
    Q_OBJECT
  public:
    // `totals` are what the renewal window's "保存" read: amount due, uses bought, uses before.
    TFormjffs1(Services& services, const QString& fykh, const RenewalTotals& totals,
               QWidget* parent = nullptr);

    const std::optional<RenewalResult>& result() const { return result_; }

  protected:
    PageChangeReset pageChangeReset() const override;
    QString question(const Payment& payment) const override;
    Outcome<Done> settle(const Payment& payment) override;
    QString printQuestion() const override;
    Outcome<ReportDocument> committedReceipt() const override;
    Outcome<ReportDocument> previewReceipt() const override;

  private:
    QString fykh_;
    RenewalTotals totals_;
    std::optional<RenewalResult> result_;
};
