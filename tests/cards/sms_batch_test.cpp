/*
 * Tests SMS sending at three levels. `sendSms` is called directly against a `FakeSmsDevice`. The
 * card-management window `TFormfykgl` sends through a `GsmModem` connected to a `FakeModem` on a
 * pseudo-terminal. A batch is also cancelled from its progress dialog. Window tests answer the
 * message dialog `TFormdxts` through `w.dialogs.answer`, which hands the dialog to the `fill`
 * function each test sets before it triggers a send.
 */
#include "cards/manage/card_management_window.h"
#include "platform/gsm_modem.h"
#include "sms/sms_dialog.h"
#include "sms/sms_ops.h"

#include "fake_modem.h"
#include "manage_fixture.h"
#include "support/test_world.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(SmsSending, CancelStopsAfterTheRowsAlreadyProcessed) {
    Session session;
    session.smsConnected = true;
    Settings settings;
    settings.strdxgg = "";
    FakeSmsDevice device;
    // K2 has no phone, so it is skipped and never reaches the device.
    const QList<SmsRecipient> list{{"K1", "甲", "1"}, {"K2", "乙", ""}, {"K3", "丙", "3"}, {"K4", "丁", "4"}};
    int rows = 0;
    // The progress callback records the row count, and the cancel check turns true once 3 rows are
    // done, so K4 is never sent.
    const auto report = sendSms(
        session, settings, device, list, "hi", kSmsSendAll, [&](int n) { rows = n; },
        [&] { return rows >= 3; });
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report->cancelled);
    EXPECT_EQ(report->processed, 3);
    EXPECT_EQ(device.sent, QStringList({"1", "3"}));
    // The failure list holds only its heading, so the skipped row without a phone adds no failure
    // line.
    EXPECT_EQ(report->failures, QStringList{smsFailureHeading()});
}

// Card management over the demo cards (0000 without a phone, then 8001 张三, 8002 李四, 8003 王五),
// sending through the GSM modem to the fake modem on a pseudo-terminal.
struct ModemWindowFixture : ::testing::Test {
    TestWorld w{true};
    FakeModem fake{[] {
        FakeModem::Script s;
        // The scripted modem refuses 8002's number, which gives the batch test its one failure.
        s.refused = {"13800000002"};
        return s;
    }()};
    // Short limits bound how long the silent modem can stall a send.
    GsmModem modem{[] {
        ModemLimits l;
        l.wakeMs = 300;
        l.commandMs = 1000;
        l.simMs = 1000;
        l.promptMs = 1000;
        l.submitMs = 2000;
        return l;
    }()};
    Services services{w.db,  w.session, w.settings, w.clock,   w.prompt,
                      modem, w.reports, w.dialogs,  w.receipts};
    std::unique_ptr<TFormfykgl> window;
    std::function<void(TFormdxts*)> fill;

    // Connects the modem first and then sets the signature appended to each message; the dialog
    // answer always accepts after `fill` has set the text.
    void SetUp() override {
        ASSERT_TRUE(modem.connect(fake.path()).connected);
        w.session.smsConnected = true;
        w.settings.strdxgg = "【沐岚美容】";
        window = std::make_unique<TFormfykgl>(services);
        w.dialogs.answer = [this](QDialog& d) {
            fill(qobject_cast<TFormdxts*>(&d));
            return int(QDialog::Accepted);
        };
    }
};

TEST_F(ModemWindowFixture, ChineseMessageToOneMember) {
    // Row 1 is 8001, because 0000 comes first.
    window->setCurrentRow(1);
    fill = [](TFormdxts* d) {
        d->setText(QString::fromUtf8("张女士您好，您预约的护理时间为明天下午三点。"));
    };
    window->sendSingleSms();
    EXPECT_EQ(fake.messages(),
              QStringList({QString::fromUtf8(
                  "13800000001: 张女士您好，您预约的护理时间为明天下午三点。【沐岚美容】")}));
    EXPECT_EQ(w.prompt.last(), "发送成功！");
    EXPECT_FALSE(window->failurePanel()->isVisibleTo(window.get()));
    // Data coding 8 is UCS-2, the coding needed for Chinese text.
    EXPECT_EQ(fake.parts().first().coding, 8);
}

TEST_F(ModemWindowFixture, BatchOfLongMessagesListsTheRefusedMember) {
    const QString text =
        QString::fromUtf8("亲爱的会员：三月护肤节全场八折，储值满一千再送两百，积分可换精美礼品，"
                          "名额有限，请尽早预约。详情请致电本店前台咨询，我们期待您的光临！")
            .repeated(2);
    fill = [&](TFormdxts* d) {
        d->setText(text);
        d->allChoice()->setChecked(true);
    };
    window->sendBatchSms();
    const QString full = text + QString::fromUtf8("【沐岚美容】");
    EXPECT_EQ(fake.messages(), QStringList({"13800000001: " + full, "13800000003: " + full}));
    // Two messages go out (0000 has no phone and 8002 is refused), and each is split into
    // 67-character parts, rounded up by adding 66.
    EXPECT_EQ(fake.parts().size(), 2 * ((full.size() + 66) / 67));
    // The refused member is listed as card;name;phone under the heading.
    EXPECT_EQ(window->failureList()->toPlainText(), "以下客户短息没有发送成功：\n8002;李四;13800000002");
    EXPECT_TRUE(window->failurePanel()->isVisibleTo(window.get()));
    EXPECT_EQ(w.prompt.last(), "发送完成！");
    EXPECT_TRUE(window->progressLabel()->text().isEmpty());
}

// While the modem says nothing, the window keeps handling its events; the message then counts as
// failed.
TEST_F(ModemWindowFixture, SilentModemNeverFreezesTheWindow) {
    // With the modem silent, the timer's 20 ms ticks count how often the event loop ran during the
    // send.
    fake.setSilent(true);
    window->setCurrentRow(3);
    fill = [](TFormdxts* d) { d->setText(QString::fromUtf8("您好")); };
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    window->sendSingleSms();
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(window->failureList()->toPlainText(), "以下客户短息没有发送成功：\n8003;王五;13800000003");
    EXPECT_TRUE(fake.parts().isEmpty());
}

// A batch over a `FakeSmsDevice`, cancelled while the second message is being sent.
TEST(SmsProgress, CancelButtonStopsTheBatchAfterTheMessageInHand) {
    TestWorld w{true};
    FakeSmsDevice device;
    Services services{w.db,   w.session, w.settings, w.clock,   w.prompt,
                      device, w.reports, w.dialogs,  w.receipts};
    w.session.smsConnected = true;
    TFormfykgl window(services);
    w.dialogs.answer = [](QDialog& d) {
        auto* dialog = qobject_cast<TFormdxts*>(&d);
        dialog->setText("hello");
        dialog->allChoice()->setChecked(true);
        return int(QDialog::Accepted);
    };
    // The operator presses "取消" while the second message (row 3, 8002) is with the device.
    QStringList notice;
    // Queued onto the window so the click is handled by the event loop running during the send,
    // not inside the device call.
    device.onSend = [&] {
        if (device.sent.size() != 2) return;
        QMetaObject::invokeMethod(
            &window,
            [&] {
                auto* progress = window.findChild<SmsProgressDialog*>();
                ASSERT_NE(progress, nullptr);
                notice << progress->label()->text();
                progress->cancelButton()->click();
                notice << progress->label()->text();
                EXPECT_FALSE(progress->cancelButton()->isEnabled());
            },
            Qt::QueuedConnection);
    };
    window.sendBatchSms();
    EXPECT_EQ(device.sent, QStringList({"13800000001", "13800000002"}));
    // 0000 counted as row 1, so the label shows message 3 of 4; after the click it switches to the
    // stopping notice.
    EXPECT_EQ(notice, QStringList({"正在发送第3条，共4条", "正在停止发送，请稍候……"}));
    // Three rows count as processed: 0000, 8001 and 8002.
    EXPECT_EQ(w.prompt.last(), "已停止发送，共处理3条。");
    EXPECT_FALSE(window.findChild<SmsProgressDialog*>());
    EXPECT_TRUE(window.progressLabel()->text().isEmpty());
}

} // namespace
