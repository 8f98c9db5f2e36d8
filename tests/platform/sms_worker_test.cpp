/*
 * Checks SmsBatch and SmsConnectJob against SlowDevice, a fake SmsDevice that sleeps for delayMs
 * and notes each call and whether it ran on the application's main thread. SmsBatch::run returns
 * one status per message in order and emits sending and messageDone by index. The tests check that
 * the device is never called on the window thread and that a timer there keeps firing. They also
 * check that cancel lets a message in hand finish but starts no other. SmsConnectJob::start
 * returns at once and reports through finished.
 */
#include "platform/sms_worker.h"

#include "support/test_world.h"

#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A device that takes its time and records on which thread it was called.
struct SlowDevice : SmsDevice {
    int delayMs = 0;
    QStringList refused;
    // Only the port "good" connects and gets a chip name. Any other port gives an unconnected
    // result with an empty chip.
    SmsConnection connect(const QString& port) override {
        note(port);
        QThread::msleep(delayMs);
        return {port == "good", port == "good" ? "SIM800C" : QString(), {}};
    }
    bool isConnected() const override { return true; }
    bool send(const QString& phone, const QString& text) override {
        note(phone + ":" + text);
        QThread::msleep(delayMs);
        return !refused.contains(phone);
    }
    // Calls arrive on a worker thread while the test reads them back, hence the mutex.
    // onWindowThread stays true once any call has run on the main thread.
    void note(const QString& what) {
        QMutexLocker lock(&mutex);
        calls << what;
        onWindowThread = onWindowThread || QThread::currentThread() == qApp->thread();
    }
    QStringList recorded() {
        QMutexLocker lock(&mutex);
        return calls;
    }
    QMutex mutex;
    QStringList calls;
    bool onWindowThread = false;
};

TEST(SmsBatch, ReportsEveryMessageInOrderAndWorksOffTheWindowThread) {
    SlowDevice device;
    device.refused << "139";
    // The phoneless second message never reaches the device, and the refused "139" comes back
    // Failed while the batch goes on to "137".
    SmsBatch batch(device, {{"138", "a"}, {"", "b"}, {"139", "c"}, {"137", "d"}});
    QList<int> sending;
    QList<SmsStatus> done;
    QObject::connect(&batch, &SmsBatch::sending, [&](int i) { sending << i; });
    QObject::connect(&batch, &SmsBatch::messageDone, [&](int i, SmsStatus s) {
        EXPECT_EQ(i, done.size());
        done << s;
    });
    const QList<SmsStatus> results = batch.run();
    const QList<SmsStatus> expected = {SmsStatus::Sent, SmsStatus::NoPhone, SmsStatus::Failed,
                                       SmsStatus::Sent};
    EXPECT_EQ(results, expected);
    EXPECT_EQ(done, expected);
    EXPECT_EQ(sending, QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(device.recorded(), QStringList({"138:a", "139:c", "137:d"}));
    EXPECT_FALSE(device.onWindowThread);
    EXPECT_TRUE(batch.isFinished());
}

TEST(SmsBatch, WindowThreadKeepsTurningWhileTheDeviceWorks) {
    SlowDevice device;
    device.delayMs = 150;
    SmsBatch batch(device, {{"138", "a"}, {"139", "b"}});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    batch.run();
    EXPECT_GT(ticks, 5);
}

TEST(SmsBatch, CancelStopsBeforeTheNextMessage) {
    SlowDevice device;
    SmsBatch batch(device, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
    QObject::connect(&batch, &SmsBatch::sending, [&](int i) {
        // Cancelling inside the sending signal for index 2 still keeps "3:c" from the device. So
        // the cancel is seen after sending is emitted and before the device is called.
        if (i == 2) batch.cancel();
    });
    EXPECT_EQ(batch.run(), QList<SmsStatus>({SmsStatus::Sent, SmsStatus::Sent, SmsStatus::Cancelled,
                                             SmsStatus::Cancelled}));
    EXPECT_EQ(device.recorded(), QStringList({"1:a", "2:b"}));

    // Cancelled while a message is in hand: that one finishes, no further one starts.
    SlowDevice slow;
    slow.delayMs = 200;
    SmsBatch second(slow, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    // Fires on this thread 50 ms into the first 200 ms send, so run must keep this thread's events
    // turning for the cancel to arrive.
    QTimer::singleShot(50, &second, [&] { second.cancel(); });
    EXPECT_EQ(second.run(), QList<SmsStatus>({SmsStatus::Sent, SmsStatus::Cancelled, SmsStatus::Cancelled}));
    EXPECT_EQ(slow.recorded(), QStringList({"1:a"}));
}

TEST(SmsBatch, EmptyOrPhonelessBatchFinishesAtOnce) {
    SlowDevice device;
    SmsBatch empty(device, {});
    EXPECT_TRUE(empty.run().isEmpty());
    SmsBatch phoneless(device, {{"", "a"}, {"", "b"}});
    EXPECT_EQ(phoneless.run(), QList<SmsStatus>({SmsStatus::NoPhone, SmsStatus::NoPhone}));
    EXPECT_TRUE(device.recorded().isEmpty());
}

TEST(SmsConnectJob, ReportsTheConnectionOnTheStartingThread) {
    for (const auto& [port, connected] : {std::pair{"good", true}, std::pair{"bad", false}}) {
        SlowDevice device;
        device.delayMs = 100;
        SmsConnectJob job(device, port);
        QSignalSpy spy(&job, &SmsConnectJob::finished);
        job.start();
        EXPECT_FALSE(job.isFinished()); // start() returns at once
        ASSERT_TRUE(spy.wait(5000));
        EXPECT_EQ(job.result().connected, connected);
        EXPECT_EQ(job.result().chip, connected ? "SIM800C" : "");
        EXPECT_FALSE(device.onWindowThread);
    }
}

} // namespace
