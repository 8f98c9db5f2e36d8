#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/database.h"
#include "platform/outcome.h"
#include "platform/sms_worker.h"

struct Session;
class Settings;
class SmsDevice;

// Text messages to members through the SMS device connected at start-up.

struct SmsRecipient {
    QString fykh;
    QString fyxm;
    QString lxdh;
};
SmsRecipient smsRecipient(const Row& card);

// Refuses with the device message when the device did not connect at start-up.
Outcome<Done> smsReady(const Session& session);

// The recipient line of the text dialog for one member.
QString smsRecipientLabel(const SmsRecipient& recipient);
// How many rows of the list a batch covers: the number after "选择前" (empty counts as 1), or
// every row for "发送全部".
Outcome<int> smsBatchLimit(bool sendAll, const QString& countText);
inline constexpr int kSmsSendAll = 90000;

struct SmsReport {
    QStringList sentTo; // phones the device accepted a message for
    QStringList failures; // "以下客户短息没有发送成功：" then one line per member the device refused
    int processed = 0;      // rows of the list gone through, members without a phone included
    bool cancelled = false; // the operator stopped the batch before its last row
    bool failed() const { return failures.size() > 1; }
};
QString smsFailureHeading();

// The messages for the first `limit` recipients: the text followed by the signature `strdxgg`;
// a recipient without a phone keeps its place with an empty phone.
QList<SmsMessage> smsMessages(const Settings& settings, const QList<SmsRecipient>& recipients,
                              const QString& text, int limit);
// The report of a batch from the recipients and what became of each message.
SmsReport smsReport(const QList<SmsRecipient>& recipients, const QList<SmsStatus>& results);

// Sends the text followed by the signature `strdxgg` to each of the first `limit` recipients that
// has a phone; `progress` hears the 1-based count of every row as it is processed. Nothing is sent
// when the device is not connected or the text is empty. The device works on a worker thread while
// this turns the event loop; `cancelled`, asked before each row, stops the batch. Windows call
// `sendSmsWithProgress` (sms/sms_dialog.h), which keeps the operator in a modal notice meanwhile.
Outcome<SmsReport> sendSms(const Session& session, const Settings& settings, SmsDevice& device,
                           const QList<SmsRecipient>& recipients, const QString& text, int limit,
                           const std::function<void(int)>& progress = {},
                           const std::function<bool()>& cancelled = {});
