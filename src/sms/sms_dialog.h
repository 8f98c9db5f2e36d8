#pragma once

#include <QDialog>
#include <functional>

#include "sms/sms_ops.h"

struct Services;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// TFormdxts "输入短信内容": the message text, and for a batch how many members of the list get it.
class TFormdxts : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxLength = 600;

    explicit TFormdxts(bool batch, QWidget* parent = nullptr);

    void setRecipient(const QString& label);
    void setText(const QString& text);
    QString text() const;
    bool sendAll() const;
    QString countText() const;

    QLabel* recipientLabel() const { return recipient_; }
    QPlainTextEdit* textEdit() const { return text_; }
    QLineEdit* countEdit() const { return count_; }
    QRadioButton* firstChoice() const { return first_; }
    QRadioButton* allChoice() const { return all_; }
    QGroupBox* countGroup() const { return group_; }

  private:
    void limitLength();

    QLabel* recipient_;
    QPlainTextEdit* text_;
    QGroupBox* group_;
    QRadioButton* first_;
    QRadioButton* all_;
    QLineEdit* count_;
};

// The notice shown while messages go out: how far the batch has come, and "取消", which stops it
// after the message in hand. It keeps the operator out of the rest of the program meanwhile.
class SmsProgressDialog : public QDialog {
    Q_OBJECT
  public:
    SmsProgressDialog(int total, QWidget* parent = nullptr);

    void setProgress(int count);
    bool cancelRequested() const { return cancelRequested_; }
    // Closes the notice once the batch has ended.
    void finish();

    QPushButton* cancelButton() const { return cancel_; }
    QLabel* label() const { return label_; }

    void reject() override; // Esc and the close button cancel; the notice stays until the end

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    int total_;
    bool cancelRequested_ = false;
    bool finished_ = false;
};

// Sends with the notice shown (see sendSms): the window thread keeps turning, the operator may
// cancel. `progress` hears the 1-based row count as each row is processed.
Outcome<SmsReport> sendSmsWithProgress(QWidget* parent, Services& services,
                                       const QList<SmsRecipient>& recipients, const QString& text, int limit,
                                       const std::function<void(int)>& progress = {});
