#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

#include "core/services.h"
#include "platform/database.h"

class QLineEdit;
class QPushButton;

// TFormfyxf "会员续费": the card's data, the amount charged "收费金额", the amount credited
// "实际续费" (the card's deposit offer fills it) and the remark. "保存" hands the amount to the
// charge window TFormjffs2, which settles the recharge; the window closes with it.
class TFormfyxf : public QDialog {
    Q_OBJECT
  public:
    // `card` is the card list's current row.
    TFormfyxf(Services& services, const Row& card, QWidget* parent = nullptr);

    QLineEdit* field(const QString& name) const; // fykh, fyxm, yhfssm, kxhje, fydj, yhfs
    QLineEdit* charged() const { return charged_; }
    QLineEdit* credited() const { return credited_; }
    QLineEdit* remark() const { return remark_; }
    QPushButton* button(const QString& caption) const;
    // Whether the charge window recorded the payment.
    bool recharged() const { return recharged_; }

    // The deposit offer, as when the focus leaves "收费金额".
    void fillCredited();
    void save();
    void printReceipt();
    void showDeposits();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Services& services_;
    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QPushButton*> buttons_;
    QLineEdit* charged_;
    QLineEdit* credited_;
    QLineEdit* remark_;
    bool recharged_ = false;
};
