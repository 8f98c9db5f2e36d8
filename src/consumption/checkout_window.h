#pragma once

#include <optional>

#include "consumption/settlement_ops.h"
#include "payment/charge_window.h"

// TFormjffsxh "收费窗体": the checkout of the consumption entered in the item window. It opens on
// the "储值卡" page with the item total as the amount due, and every page turned to asks for the
// total again. "确定" settles the consumption in one operation; then the receipt question, and
// the receipt printed from the committed consumption.
class TFormjffsxh : public ChargeWindow {
    Q_OBJECT
  public:
    TFormjffsxh(Services& services, SettlementRequest request, const QString& total,
                QWidget* parent = nullptr);

    // The settled consumption, once "确定" went through.
    const std::optional<SettlementResult>& settled() const { return settled_; }

  protected:
    // The reversal twin.
    TFormjffsxh(Services& services, SettlementRequest request, const QString& total, bool reversal,
                QWidget* parent);

    std::optional<QString> amountDueForPage(PaymentMode mode) const override;
    std::optional<double> balanceToCover() const override;
    QString question(const Payment& payment) const override;
    void paymentCaptured(const Payment& payment) override;

  private:
    void printReceipt(const QString& pzhm);

    SettlementRequest request_;
    QString total_;
    bool reversal_;
    std::optional<SettlementResult> settled_;
};

// TFormjffsxhtk "冲正消费窗体": the reversal's charge window. The money goes back the way it is
// paid, so no balance has to cover it; its questions say "冲正"; no receipt.
class TFormjffsxhtk : public TFormjffsxh {
    Q_OBJECT
  public:
    TFormjffsxhtk(Services& services, SettlementRequest request, const QString& total,
                  QWidget* parent = nullptr);
};
