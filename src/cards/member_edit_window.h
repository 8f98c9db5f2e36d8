#pragma once

#include "cards/member_dialog.h"

// TFormxgfyk "修改会员信息": the card issue layout opened on an existing card. Card number,
// deposit, spendable amount and join date are read-only; "保存" writes the member details back.
class TFormxgfyk : public MemberDialog {
    Q_OBJECT
  public:
    TFormxgfyk(Services& services, const QString& fykh, QWidget* parent = nullptr);

    void save() override;

  signals:
    void cardsChanged(const QString& fykh);

  protected:
    bool voucherForNewCard() const override { return false; }

  private:
    void load();

    QString fykh_;
};
