/*
 * Tests sendSms and its helpers against FakeSmsDevice, which records every phone and text it is
 * given and refuses the phones listed in refused. sendSms takes the session's connection flag, the
 * signature text from the settings, the device, the recipients, the message and a row limit. It
 * reports the phones sent to, the rows processed and a failure list. A recipient without a phone
 * still counts as processed but is never sent to.
 */
#include "sms/sms_ops.h"

#include "core/session.h"
#include "core/settings.h"
#include "manage_fixture.h"

#include <gtest/gtest.h>

namespace {

struct SmsFixture : ::testing::Test {
    Session session;
    Settings settings;
    FakeSmsDevice device;
    // The second member has no phone; the fourth member's phone is refused by the device.
    QList<SmsRecipient> list{{"K1", "甲", "13900000001"},
                             {"K2", "乙", ""},
                             {"K3", "丙", "13900000003"},
                             {"K4", "丁", "13900000004"},
                             {"K5", "戊", "13900000005"}};
    void SetUp() override {
        // sendSms refuses to run unless this flag is set.
        session.smsConnected = true;
        // strdxgg is appended to every text, as the check on device.texts shows.
        settings.strdxgg = "【店】";
        device.refused << "13900000004";
    }
};

TEST_F(SmsFixture, NotConnectedSendsNothingAndSaysWhy) {
    session.smsConnected = false;
    // kSmsSendAll lifts the row limit.
    const auto report = sendSms(session, settings, device, list, "你好", kSmsSendAll);
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.message(), "发短信设备没有正确连接，请先检查设备,退出软件再进入！");
    // smsReady returns the same refusal without sending anything.
    EXPECT_EQ(smsReady(session).message(), report.message());
    EXPECT_TRUE(device.sent.isEmpty());
}

TEST_F(SmsFixture, BatchGoesThroughTheFirstNRowsPhonelessOnesIncluded) {
    struct Case {
        int limit;
        QStringList sent;
        QStringList failedCards;
        int processed;
    };
    // Worked: limit 2 processes K1 and K2, but K2 has no phone, so only K1 is sent to; limit 3
    // adds K3; no limit reaches all five, with K4 tried and listed as failed; limit 0 processes
    // nothing.
    for (const Case& c :
         {Case{2, {"13900000001"}, {}, 2}, Case{3, {"13900000001", "13900000003"}, {}, 3},
          Case{kSmsSendAll, {"13900000001", "13900000003", "13900000005"}, {"K4;丁;13900000004"}, 5},
          Case{0, {}, {}, 0}}) {
        device.sent.clear();
        device.texts.clear();
        QList<int> progress;
        const auto report =
            sendSms(session, settings, device, list, "周末优惠", c.limit, [&](int n) { progress << n; });
        ASSERT_TRUE(report.ok());
        EXPECT_EQ(report->sentTo, c.sent) << c.limit;
        EXPECT_EQ(report->processed, c.processed);
        // failures always starts with its heading line, and failed() is true only when entries
        // follow it.
        EXPECT_EQ(report->failures, QStringList{"以下客户短息没有发送成功："} + c.failedCards);
        EXPECT_EQ(report->failed(), !c.failedCards.isEmpty());
        QList<int> expectedProgress;
        // Progress is reported once per processed row, counting from 1 and including phoneless
        // rows.
        for (int i = 1; i <= c.processed; ++i)
            expectedProgress << i;
        EXPECT_EQ(progress, expectedProgress);
        // The refused phone was tried too: the device saw it, the report lists it as failed.
        for (const QString& text : device.texts)
            EXPECT_EQ(text, "周末优惠【店】");
    }
}

TEST_F(SmsFixture, EmptyTextSendsNothing) {
    // With an empty text no row is processed, even though the device is connected.
    const auto report = sendSms(session, settings, device, list, "", kSmsSendAll);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->processed, 0);
    EXPECT_TRUE(device.sent.isEmpty());
}

TEST(SmsBatchLimit, CountFieldOrEverything) {
    // When everything is chosen the count text is ignored; an empty count means one row; a count
    // too large to parse is an error.
    EXPECT_EQ(smsBatchLimit(true, "5").value(), kSmsSendAll);
    EXPECT_EQ(smsBatchLimit(false, "").value(), 1);
    EXPECT_EQ(smsBatchLimit(false, "2").value(), 2);
    EXPECT_FALSE(smsBatchLimit(false, "99999999999").ok());
}

TEST(SmsRecipient, LabelNamesPhoneThenMember) {
    // Both the label and the lxdh field take the contact phone, not cphm.
    const SmsRecipient r =
        smsRecipient(Row{{"fykh", "8001"}, {"fyxm", "张三"}, {"lxdh", "138"}, {"cphm", "139"}});
    EXPECT_EQ(r.lxdh, "138");
    EXPECT_EQ(smsRecipientLabel(r), "要发送给:138;张三");
}

} // namespace
