#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "core/services.h"

class ReportRenderer;

class MemberForm;
class QPushButton;

// TFormxgfyk "修改会员信息": the card issue layout opened on an existing card. Card number,
// deposit, spendable amount and join date are read-only; "保存" writes the member details back.
class TFormxgfyk : public QDialog {
    Q_OBJECT
  public:
    TFormxgfyk(Services& services, const QString& fykh, QWidget* parent = nullptr);
    ~TFormxgfyk() override;

    MemberForm* form() const { return form_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* backButton() const { return back_; }

    // Where the voucher goes; the print preview unless a test gives its own.
    void setReportRenderer(ReportRenderer* renderer) { reports_ = renderer; }

    void save();
    void printVoucher();

  signals:
    void cardsChanged(const QString& fykh);

  private:
    void load();

    Services& services_;
    QString fykh_;
    MemberForm* form_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* back_;
    std::unique_ptr<ReportRenderer> ownReports_;
    ReportRenderer* reports_;
};
