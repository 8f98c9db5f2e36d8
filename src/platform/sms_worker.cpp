/*
 * Runs each blocking SmsDevice call on a short-lived QThread and passes its outcome back through a
 * queued connection, so results arrive on the thread that owns the object. SmsBatch walks its
 * messages by index_. next() either marks phone-less messages done on the spot or starts one
 * worker and returns. threadDone() records that worker's outcome and calls next() again, so at
 * most one worker exists at a time. SmsConnectJob does the same for a single connect call.
 */
#include "platform/sms_worker.h"

#include <QEventLoop>
#include <QThread>

SmsBatch::SmsBatch(SmsDevice& device, QList<SmsMessage> messages, QObject* parent)
    : QObject(parent), device_(device), messages_(std::move(messages)),
      results_(messages_.size(), SmsStatus::Cancelled) {}

SmsBatch::~SmsBatch() {
    cancelled_ = true;
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void SmsBatch::start() {
    if (started_) return;
    started_ = true;
    next();
}

void SmsBatch::next() {
    // Messages without a phone are done at once; the loop stops at the first one for the device.
    while (index_ < messages_.size()) {
        if (cancelled_) break;
        emit sending(index_);
        if (cancelled_) break;
        const SmsMessage& message = messages_.at(index_);
        if (!message.phone.isEmpty()) {
            thread_ =
                QThread::create([this, message] { lastSent_ = device_.send(message.phone, message.text); });
            thread_->setObjectName("sms-send");
            connect(thread_, &QThread::finished, this, &SmsBatch::threadDone, Qt::QueuedConnection);
            thread_->start();
            return;
        }
        results_[index_] = SmsStatus::NoPhone;
        emit messageDone(index_, SmsStatus::NoPhone);
        ++index_;
    }
    finished_ = true;
    emit finished();
}

void SmsBatch::threadDone() {
    // QThread::finished is emitted from the worker just before it ends; waiting lets it end before
    // it is deleted.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const SmsStatus status = lastSent_ ? SmsStatus::Sent : SmsStatus::Failed;
    results_[index_] = status;
    emit messageDone(index_, status);
    ++index_;
    next();
}

QList<SmsStatus> SmsBatch::run() {
    QEventLoop loop;
    connect(this, &SmsBatch::finished, &loop, &QEventLoop::quit);
    start();
    // When no message had a phone, finished() fired inside start() before the loop ran, so exec()
    // would never return.
    if (!finished_) loop.exec();
    return results_;
}

SmsConnectJob::SmsConnectJob(SmsDevice& device, QString port, QObject* parent)
    : QObject(parent), device_(device), port_(std::move(port)) {}

SmsConnectJob::~SmsConnectJob() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void SmsConnectJob::start() {
    if (thread_ || finished_) return;
    thread_ = QThread::create([this] { result_ = device_.connect(port_); });
    thread_->setObjectName("sms-connect");
    connect(
        thread_, &QThread::finished, this,
        [this] {
            thread_->wait();
            delete thread_;
            thread_ = nullptr;
            finished_ = true;
            emit finished(result_);
        },
        Qt::QueuedConnection);
    thread_->start();
}
