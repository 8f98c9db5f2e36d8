#pragma once

#include <optional>

#include "cards/deposits/deposit_charge.h"
#include "cards/deposits/recharge_ops.h"

// TFormjffs2 "收费窗体", the recharge variant of the deposit charge window: the method of
// "微信支付宝" unchosen at first; a page change empties the amount received and the parts but
// leaves the method chosen. "确定" settles the recharge.
class TFormjffs2 : public DepositCharge {
    Q_OBJECT
  public:
    // `credited` is the recharge window's "实际续费", `remark` its "备注说明".
    TFormjffs2(Services& services, const QString& fykh, const QString& due, const QString& credited,
               const QString& remark, QWidget* parent = nullptr);

    const std::optional<RechargeResult>& result() const { return result_; }
    QString remark() const { return remark_; }

  protected:
    PageChangeReset pageChangeReset() const override;
    QString question(const Payment& payment) const override;
    Outcome<Done> settle(const Payment& payment) override;
    QString printQuestion() const override;
    Outcome<ReportDocument> committedReceipt() const override;
    Outcome<ReportDocument> previewReceipt() const override;

  private:
    QString fykh_;
    QString credited_;
    QString remark_;
    std::optional<RechargeResult> result_;
};
