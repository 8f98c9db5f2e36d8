/*
 * Helpers for sending SMS to members. They build a recipient from a card row, check the session's
 * device flag and turn the batch count text into a limit. sendSms walks the recipients up to that
 * limit and sends the text plus settings.strdxgg through the device. It reports which numbers got
 * the message and which members failed.
 */
#include "cards/sms_ops.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/sms_device.h"

#include <QObject>

SmsRecipient smsRecipient(const Row& card) {
    return {card.value("fykh").toString(), card.value("fyxm").toString(), card.value("lxdh").toString()};
}

Outcome<Done> smsReady(const Session& session) {
    if (!session.smsConnected)
        return Outcome<Done>::refuse(QObject::tr("发短信设备没有正确连接，请先检查设备,退出软件再进入！"));
    return Done{};
}

QString smsRecipientLabel(const SmsRecipient& recipient) {
    return QObject::tr("要发送给:") + recipient.lxdh + ";" + recipient.fyxm;
}

// Examples: all gives kSmsSendAll; empty text gives 1; "5" gives 5; "0" gives 0, which sends to
// nobody. Non-numeric or negative text is refused.
Outcome<int> smsBatchLimit(bool sendAll, const QString& countText) {
    if (sendAll) return kSmsSendAll;
    if (countText.isEmpty()) return 1;
    bool ok = false;
    const int limit = countText.toInt(&ok);
    if (!ok || limit < 0) return Outcome<int>::refuse(QObject::tr("“%1”不是有效的整数！").arg(countText));
    return limit;
}

QString smsFailureHeading() { return QObject::tr("以下客户短息没有发送成功："); }

Outcome<SmsReport> sendSms(const Session& session, const Settings& settings, SmsDevice& device,
                           const QList<SmsRecipient>& recipients, const QString& text, int limit,
                           const std::function<void(int)>& progress) {
    const auto ready = smsReady(session);
    if (!ready) return Outcome<SmsReport>::refuse(ready.message());
    SmsReport report;
    // Empty text returns an empty report without touching the device, so processed stays 0 and
    // failures has no heading.
    if (text.isEmpty()) return report;
    // The failures list starts with its heading, so once sending begins it is never empty.
    report.failures << smsFailureHeading();
    const QString message = text + settings.strdxgg;
    for (const SmsRecipient& r : recipients) {
        // processed counts every recipient walked, including those without a number. With limit 3,
        // where the second has no number, only two messages go out.
        if (report.processed >= limit) break;
        ++report.processed;
        if (progress) progress(report.processed);
        if (r.lxdh.isEmpty()) continue;
        if (device.send(r.lxdh, message)) {
            report.sentTo << r.lxdh;
        } else {
            report.failures << r.fykh + ";" + r.fyxm + ";" + r.lxdh;
        }
    }
    return report;
}
