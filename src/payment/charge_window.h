#pragma once

#include <QDialog>
#include <QHash>
#include <optional>

#include "core/services.h"
#include "payment/payment.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The "收费窗体" family: one page per payment mode with the amount due "应收金额" (editable; what
// it holds at confirmation is recorded), the amount received and the change; "联合结帐" has the
// four part amounts instead, "微信支付宝" the method drop-down. The hidden group "选择付款方式"
// follows the page shown. "确定" asks the question and captures a Payment; "返回" captures none.
// The window only captures the payment: the opener settles it in one operation.
//
// Every variant gets the same soundness checks before its question: amounts are money (to the
// cent, not negative), the four parts of "联合结帐" add up to the amount due, and whatever the
// payment takes from the card's stored value ("储值卡", or the "储值卡付款" part) is covered by
// the balance the variant names.
//
// Variant points, for the card issue, recharge, renewal, checkout and reversal windows (each sets
// its objectName to its class name; the caption "收费窗体" is replaced where a variant has its own):
// - setOfferedModes(): the pages offered; the others stay hidden (card issue has no "储值卡", and
//   then the "储值卡付款" part of "联合结帐" cannot be typed either).
// - setReceivedCaption(): the caption of the amount-received field of the given pages ("收款金额"
//   unless changed; the checkout says "实收金额" on its cash, credit card and voucher pages).
// - start(amount, firstPage): which page opens first (the cash page unless named) with the
//   amount due written into it.
// - amountDueForPage() and pageChangeReset(): the page-change rule. The first says what a page's
//   amount due becomes when the operator turns to it (nothing keeps the field as it is); the
//   second what the turn empties on that page: by default the amount received, the change and
//   the four parts, and the method goes back to its first entry. The recharge keeps the method,
//   the renewal empties nothing.
// - balanceToCover(): the stored value a payment must fit in; nothing when the payment takes
//   nothing from a card (card issue, reversal).
// - question(): the Yes/No question; the default is "您确定要采用" + mode + "收费方式收费：" +
//   amount + "元吗？", and "您确定要采用：" + method + "支付" + amount + "元吗？" for WeChat/Alipay.
// - checkPayment(): further refusals before the question.
// - paymentCaptured(): what happens once the operator said Yes; by default the window keeps the
//   payment and closes accepted.
// - receiptControls(): the "打印小票" button and "点确认时打印小票" box, hidden unless shown.
class ChargeWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ChargeWindow(Services& services, QWidget* parent = nullptr);

    // Opening: no payment, the first page current and the amount due written into it.
    void start(const QString& amountDue, PaymentMode firstPage = PaymentMode::Cash);

    // The captured payment; empty until "确定" was confirmed.
    const std::optional<Payment>& payment() const { return payment_; }
    bool paymentRecorded() const { return payment_.has_value(); }

    PaymentMode currentMode() const;
    // Turns to a page as the operator's click on its tab does (the page-change rule runs).
    void turnToPage(PaymentMode mode);

    QTabWidget* pages() const { return pages_; }
    QWidget* page(PaymentMode mode) const { return pageWidgets_.value(mode); }
    QLineEdit* amountDue(PaymentMode mode) const { return due_.value(mode); }
    QLineEdit* amountReceived(PaymentMode mode) const { return received_.value(mode); }
    QString receivedCaption(PaymentMode mode) const;
    QLineEdit* change(PaymentMode mode) const { return change_.value(mode); }
    // "联合结帐" parts: Cash "现金付款", StoredValue "储值卡付款", CreditCard "信用卡付款",
    // Voucher "代金卷付款".
    QLineEdit* combinedPart(PaymentMode part) const { return parts_.value(part); }
    QComboBox* method() const { return method_; }
    QRadioButton* modeButton(PaymentMode mode) const { return radios_.value(mode); }
    QGroupBox* modeGroup() const { return modeGroup_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* receiptButton() const { return receipt_; }
    QCheckBox* receiptOnConfirm() const { return receiptOnConfirm_; }

    void confirm();

  protected:
    void setOfferedModes(const QList<PaymentMode>& modes);
    void setReceivedCaption(const QString& caption, const QList<PaymentMode>& modes);
    void showReceiptControls(bool shown);
    virtual std::optional<double> balanceToCover() const;
    virtual std::optional<QString> amountDueForPage(PaymentMode mode) const;
    // What turning to a page empties there.
    struct PageChangeReset {
        bool entries = true; // amount received, change, the four parts of "联合结帐"
        bool method = true;  // the method of "微信支付宝" back to its first entry
    };
    virtual PageChangeReset pageChangeReset() const;
    virtual QString question(const Payment& payment) const;
    virtual std::optional<QString> checkPayment(const Payment& payment) const;
    virtual void paymentCaptured(const Payment& payment);

    Services& services_;

  private:
    QWidget* buildSinglePage(PaymentMode mode);
    QWidget* buildStoredValuePage();
    QWidget* buildCombinedPage();
    QWidget* buildWechatPage();
    void pageChanged(int index);
    void showChange(PaymentMode mode);
    void selectRadio(PaymentMode mode);
    // Reads the current page into a payment; a refusal text when an amount is not a number.
    std::optional<Payment> readPayment(QString* error, QLineEdit** errorField);

    QTabWidget* pages_;
    QList<PaymentMode> pageModes_;
    QHash<PaymentMode, QWidget*> pageWidgets_;
    QHash<PaymentMode, QLineEdit*> due_;
    QHash<PaymentMode, QLineEdit*> received_;
    QHash<PaymentMode, QLabel*> receivedLabels_;
    QHash<PaymentMode, QLineEdit*> change_;
    QHash<PaymentMode, QLineEdit*> parts_;
    QComboBox* method_;
    QGroupBox* modeGroup_;
    QButtonGroup* modeButtons_;
    QHash<PaymentMode, QRadioButton*> radios_;
    QPushButton* confirm_;
    QPushButton* back_;
    QPushButton* receipt_;
    QCheckBox* receiptOnConfirm_;
    std::optional<Payment> payment_;
    bool starting_ = false;
};
