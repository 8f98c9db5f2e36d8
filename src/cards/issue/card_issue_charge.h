#pragma once

#include "payment/charge_window.h"

// TFormjffsbk "收费窗体", the card issue variant: every mode but "储值卡" (the card does not
// exist yet), and a page turned to asks again for the deposit plus the pending count items.
class TFormjffsbk : public ChargeWindow {
    Q_OBJECT
  public:
    // `deposit` and `countAmount` are what the card issue window computed: "储值金额" and the
    // total `bcjf` of the pending count items.
    TFormjffsbk(Services& services, double deposit, double countAmount, QWidget* parent = nullptr);

    // The first amount due: deposit plus count items, as the shortest decimal text.
    QString fullAmount() const;

  protected:
    std::optional<QString> amountDueForPage(PaymentMode mode) const override;

  private:
    double deposit_;
    double countAmount_;
};
