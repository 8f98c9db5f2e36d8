/*
 * Builds and sends member text messages. Card rows become recipients, the session's device flag
 * decides whether sending may start, the operator's count becomes a row limit, and each
 * recipient's phone is paired with the text plus the signature. sendSms ties these steps together:
 * the readiness check, then an SmsBatch whose sending signal drives progress and cancellation,
 * then smsReport over the statuses that run() returns. smsReport matches statuses to recipients by
 * position, so smsMessages keeps every recipient's place and order.
 */
#include "sms/sms_ops.h"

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

// Zero is accepted and gives a batch of no messages, while "abc" or "-3" is refused with the text
// quoted. With "发送全部" the count text is ignored.
Outcome<int> smsBatchLimit(bool sendAll, const QString& countText) {
    if (sendAll) return kSmsSendAll;
    if (countText.isEmpty()) return 1;
    bool ok = false;
    const int limit = countText.toInt(&ok);
    if (!ok || limit < 0) return Outcome<int>::refuse(QObject::tr("“%1”不是有效的整数！").arg(countText));
    return limit;
}

QString smsFailureHeading() {
    return QObject::tr("以下客户短息没有发送成功：");
}

QList<SmsMessage> smsMessages(const Settings& settings, const QList<SmsRecipient>& recipients,
                              const QString& text, int limit) {
    QList<SmsMessage> out;
    // The signature is appended directly, with no separator.
    const QString message = text + settings.strdxgg;
    for (const SmsRecipient& r : recipients) {
        // The check comes before the append, so limit 2 over five recipients gives two messages.
        if (out.size() >= limit) break;
        out << SmsMessage{r.lxdh, message};
    }
    return out;
}

SmsReport smsReport(const QList<SmsRecipient>& recipients, const QList<SmsStatus>& results) {
    SmsReport report;
    // The heading is always the first line, which is why failed() needs more than one.
    report.failures << smsFailureHeading();
    for (int i = 0; i < results.size() && i < recipients.size(); ++i) {
        const SmsRecipient& r = recipients.at(i);
        switch (results.at(i)) {
        case SmsStatus::Sent:
            report.sentTo << r.lxdh;
            break;
        case SmsStatus::Failed:
            report.failures << r.fykh + ";" + r.fyxm + ";" + r.lxdh;
            break;
        case SmsStatus::NoPhone:
            break;
        case SmsStatus::Cancelled:
            // A cancelled row is not counted: statuses Sent, NoPhone, Cancelled give processed 2
            // and cancelled true.
            report.cancelled = true;
            continue;
        }
        ++report.processed;
    }
    return report;
}

Outcome<SmsReport> sendSms(const Session& session, const Settings& settings, SmsDevice& device,
                           const QList<SmsRecipient>& recipients, const QString& text, int limit,
                           const std::function<void(int)>& progress, const std::function<bool()>& cancelled) {
    const auto ready = smsReady(session);
    if (!ready) return Outcome<SmsReport>::refuse(ready.message());
    // An empty text returns an empty report rather than a refusal, and the device is never
    // touched.
    if (text.isEmpty()) return SmsReport{};
    SmsBatch batch(device, smsMessages(settings, recipients, text, limit));
    // batch is the connection's context, so the connection ends with batch when this function
    // returns.
    QObject::connect(&batch, &SmsBatch::sending, &batch, [&](int index) {
        if (cancelled && cancelled()) {
            batch.cancel();
            return;
        }
        // A row found cancelled reports no progress. index is 0-based, so the first row reports 1.
        if (progress) progress(index + 1);
    });
    return smsReport(recipients, batch.run());
}
