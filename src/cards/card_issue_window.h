#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "core/services.h"
#include "platform/database.h"

class ReportRenderer;

class MemberForm;
class QPushButton;

// TFormxzfyk "会员卡信息": the member's data, first deposit, pending count items and due
// reminders; "保存" checks, takes the payment in the card issue charge window and issues the card.
// The window stays open for the next card until "返回".
class TFormxzfyk : public QDialog {
    Q_OBJECT
  public:
    explicit TFormxzfyk(Services& services, QWidget* parent = nullptr);
    ~TFormxzfyk() override;

    // Reloads the level and scheme lists, clears every field and presets the join date.
    void reset();

    MemberForm* form() const { return form_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* backButton() const { return back_; }

    // Runs every modal dialog this window opens (charge window, event and count-item dialogs,
    // report preview). Tests replace it so that no exec() blocks.
    std::function<int(QDialog*)> runModal;

    // Where the voucher goes; the print preview unless a test gives its own.
    void setReportRenderer(ReportRenderer* renderer) { reports_ = renderer; }

    void save();
    void printVoucher();

  signals:
    // After every save attempt: the issued card, or empty when none was issued.
    void cardsChanged(const QString& lastCard);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void addEvent();
    void changeEvent();
    void deleteEvent();
    void addCountItem();
    void changeCountItem();
    void deleteCountItem();
    void reloadEvents();
    void reloadCountItems(bool allRows);
    void openEventDialog(const Row* existing);
    bool requireCardNumber();

    Services& services_;
    MemberForm* form_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* back_;
    std::unique_ptr<ReportRenderer> ownReports_;
    ReportRenderer* reports_;
};
