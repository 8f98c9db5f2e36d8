#pragma once

#include <QDialog>

#include "core/services.h"

class MemberForm;
class QPushButton;

// The member form with "打印会员信息", "保存" and "返回" under it: the shape shared by the card
// issue window and member modification. The voucher prints the data on screen.
class MemberDialog : public QDialog {
    Q_OBJECT
  public:
    MemberForm* form() const { return form_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* backButton() const { return back_; }

    virtual void save() = 0;
    // Previews the voucher once per receipt copy; refuses what cannot be printed.
    void printVoucher();

  protected:
    MemberDialog(Services& services, const QString& objectName, const QString& caption, QWidget* parent);
    // A voucher for a card being issued checks the data as an issue would.
    virtual bool voucherForNewCard() const = 0;

    Services& services_;
    MemberForm* form_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* back_;
};
