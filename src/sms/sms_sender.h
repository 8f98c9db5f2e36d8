#pragma once

#include <QList>
#include <QObject>
#include <QWidget>
#include <functional>

#include "sms/sms_ops.h"

struct Services;
class QDialog;
class QLabel;
class QPlainTextEdit;

// The members the device refused a message, beside a member list: a text area with "清空", which
// empties it, and "隐藏", which hides the panel. Hidden until a message fails; the lines stay until
// emptied or replaced by the next send.
class SmsFailurePanel : public QWidget {
    Q_OBJECT
  public:
    explicit SmsFailurePanel(QWidget* parent);

    QPlainTextEdit* list() const { return list_; }
    // The report's failure lines replace the list; the panel shows when a message failed.
    void showReport(const SmsReport& report);

  private:
    QPlainTextEdit* list_;
};

// The "单个发短信" and "批量发短信" buttons of a member list (card management, the consumption
// ranking): the text dialog, the messages sent with the progress notice while the window keeps
// turning, the failures into the panel and the outcome through the prompt. The window decides who
// gets a message; this does the rest.
class SmsSender : public QObject {
    Q_OBJECT
  public:
    // `progress` is the window's label for "正在发送第n条".
    SmsSender(QWidget* window, Services& services, QLabel* progress, SmsFailurePanel* failures);

    // True when the device connected at start-up; otherwise says why.
    bool ready() const;

    // One message to one member: the text dialog names the member; "发送成功！" once the device
    // took it. A member without a phone gets nothing and nothing is said.
    void sendOne(const SmsRecipient& recipient);

    // The first members of the list count the rows the operator chose ("选择前" N or "发送全部").
    // `recipients` gives the first `limit` members of the list (a refusal is shown as an error);
    // `toFirstRow` puts the list on its first row, before the batch and again once it ended.
    using Recipients = std::function<Outcome<QList<SmsRecipient>>(int limit)>;
    void sendBatch(const Recipients& recipients, const std::function<void()>& toFirstRow);

  private:
    QWidget* window_;
    Services& services_;
    QLabel* progress_;
    SmsFailurePanel* failures_;
};
