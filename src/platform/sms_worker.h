#pragma once

#include "platform/sms_device.h"

#include <QList>
#include <QObject>
#include <QString>

class QThread;

struct SmsMessage {
    QString phone; // empty: nothing is sent, the message counts as done
    QString text;
};

enum class SmsStatus {
    Sent,
    Failed,    // the device did not accept it
    NoPhone,   // no phone to send to
    Cancelled, // not tried: the batch was cancelled before it
};

// Sends messages one after another through the device, each on a worker thread, so the thread
// that started the batch (the window thread) keeps turning while a modem takes its time. Progress
// and results are reported on the starting thread, in order.
class SmsBatch : public QObject {
    Q_OBJECT
  public:
    SmsBatch(SmsDevice& device, QList<SmsMessage> messages, QObject* parent = nullptr);
    // Waits for the message in hand (at most the device's time limit).
    ~SmsBatch() override;

    void start();
    // No further message is started; the one in hand finishes within the device's time limit.
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    // One status per message; Cancelled for those not tried (yet).
    const QList<SmsStatus>& results() const { return results_; }

    // Starts the batch and returns when it has finished, running the event loop meanwhile. The
    // caller keeps the user out of the rest of the program while it waits (a modal window).
    QList<SmsStatus> run();

  signals:
    // Message `index` (0-based) is next; cancel() from a slot here keeps it from being sent.
    void sending(int index);
    void messageDone(int index, SmsStatus status);
    void finished();

  private:
    void next();
    void threadDone();

    SmsDevice& device_;
    QList<SmsMessage> messages_;
    QList<SmsStatus> results_;
    int index_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    bool started_ = false;
    QThread* thread_ = nullptr;
    bool lastSent_ = false; // written by the worker, read after it has ended
};

// Connects the device on a worker thread and reports the outcome on the starting thread.
class SmsConnectJob : public QObject {
    Q_OBJECT
  public:
    SmsConnectJob(SmsDevice& device, QString port, QObject* parent = nullptr);
    // Waits for a connection still under way (at most the device's time limits).
    ~SmsConnectJob() override;

    void start();
    bool isFinished() const { return finished_; }
    const SmsConnection& result() const { return result_; }

  signals:
    void finished(const SmsConnection& result);

  private:
    SmsDevice& device_;
    QString port_;
    QThread* thread_ = nullptr;
    SmsConnection result_;
    bool finished_ = false;
};
