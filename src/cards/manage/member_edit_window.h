#pragma once

#include "cards/issue/member_dialog.h"

class QCheckBox;

// TFormxgfyk "修改会员信息": the card issue layout opened on an existing card. Card number,
// deposit, spendable amount and join date are read-only; "保存" writes the member details back.
class TFormxgfyk : public MemberDialog {
    Q_OBJECT
  public:
    TFormxgfyk(Services& services, const QString& fykh, QWidget* parent = nullptr);

    void save() override;
    // "清除会员密码": the member no longer wants a password; the password fields are then ignored.
    QCheckBox* clearPasswordBox() const { return clearPassword_; }

  signals:
    void cardsChanged(const QString& fykh);

  protected:
    bool voucherForNewCard() const override { return false; }

  private:
    void load();

    QString fykh_;
    QCheckBox* clearPassword_;
};
