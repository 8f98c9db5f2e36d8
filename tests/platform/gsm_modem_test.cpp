/*
 * Drives GsmModem against a FakeModem on a pseudo-terminal. The tests cover connecting, naming the
 * chip, failing on a SIM that is not ready or a silent modem, and sending Latin, Chinese and
 * multi-part texts. They also cover recovery after refused, prompt-less or silent exchanges. Each
 * test has its own fake. ConnectedModem connects in SetUp and puts unsolicited lines before every
 * answer. quickLimits keeps failing cases short.
 */
#include "platform/gsm_modem.h"
#include "platform/sms_pdu.h"

#include "fake_modem.h"
#include "support/test_world.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Short limits keep the tests quick; the dialogue is the same as with the real ones.
ModemLimits quickLimits() {
    ModemLimits l;
    l.wakeTries = 3;
    l.wakeMs = 300;
    l.commandMs = 1000;
    l.simMs = 1000;
    l.promptMs = 1000;
    l.submitMs = 2000;
    return l;
}

// Sent ahead of every answer, so each exchange checks that these lines are skipped.
const QList<QByteArray> kNoise = {"RING", "+CMTI: \"SM\",3", "^RSSI:18"};

TEST(GsmModem, ConnectsAndNamesTheChip) {
    struct Case {
        const char* what;
        QByteArray model;
        QByteArray manufacturer;
        QList<QByteArray> notices;
        int sleepyAts;
        QString chip;
    };
    const Case cases[] = {
        {"model", "SIM800C", "SIMCOM_Ltd", {}, 0, "SIM800C"},
        {"manufacturer when the model is refused", "", "huawei", {}, 0, "huawei"},
        {"tagged and quoted answer", "+CGMM: \"MC55i\"", "SIEMENS", {}, 0, "MC55i"},
        {"unsolicited lines and a sleepy modem", "Quectel EC20", "Quectel", kNoise, 2, "Quectel EC20"},
        {"no name at all", "", "", {}, 0, "GSM"},
    };
    // A new fake and modem are built for each case, so no state carries over between cases.
    for (const Case& c : cases) {
        FakeModem::Script script;
        script.model = c.model;
        script.manufacturer = c.manufacturer;
        script.notices = c.notices;
        script.sleepyAts = c.sleepyAts;
        FakeModem fake(script);
        GsmModem modem(quickLimits());
        const SmsConnection result = modem.connect(fake.path());
        EXPECT_TRUE(result.connected) << c.what << " " << result.error.toStdString();
        EXPECT_EQ(result.chip, c.chip) << c.what;
        EXPECT_TRUE(modem.isConnected()) << c.what;
        QStringList dialogue = fake.commands();
        // Bare ATs are removed because their number depends on wake-up retries, such as the sleepy
        // case's extra ones.
        dialogue.removeAll("AT");
        // Only the first five commands are compared, because AT+CGMI follows when the model is
        // refused.
        const QStringList expected = {"ATE0", "AT+CMEE=1", "AT+CPIN?", "AT+CMGF=0", "AT+CGMM"};
        EXPECT_EQ(dialogue.mid(0, 5), expected) << c.what;
    }
}

TEST(GsmModem, RefusesToConnectWithoutAReadySimOrAnswer) {
    struct Case {
        const char* what;
        FakeModem::Script script;
        QString errorPart;
    };
    FakeModem::Script pin;
    pin.pin = "SIM PIN";
    FakeModem::Script noSim;
    noSim.pin = "";
    FakeModem::Script silent;
    silent.silent = true;
    const Case cases[] = {
        {"SIM asks for its PIN", pin, "SIM PIN"},
        {"no SIM", noSim, "+CME ERROR: 10"},
        {"silent modem", silent, "没有应答"},
    };
    for (const Case& c : cases) {
        FakeModem fake(c.script);
        GsmModem modem(quickLimits());
        QElapsedTimer clock;
        clock.start();
        const SmsConnection result = modem.connect(fake.path());
        EXPECT_FALSE(result.connected) << c.what;
        EXPECT_TRUE(result.chip.isEmpty()) << c.what;
        // errorPart must appear in the error: the reported SIM state, the modem's own error line,
        // or the no-answer message.
        EXPECT_TRUE(result.error.contains(c.errorPart)) << c.what << " " << result.error.toStdString();
        // It gives up once its limits have passed instead of waiting on.
        EXPECT_LT(clock.elapsed(), 20000) << c.what;
        EXPECT_FALSE(modem.isConnected());
        // After a failed connect, send fails and the fake records no part.
        EXPECT_FALSE(modem.send("13800000001", "hello")) << c.what;
        EXPECT_TRUE(fake.parts().isEmpty());
    }
    GsmModem modem(quickLimits());
    // Opening a path with no device fails, and the error names the path.
    const SmsConnection missing = modem.connect("/dev/no-such-modem");
    EXPECT_FALSE(missing.connected);
    EXPECT_TRUE(missing.error.contains("/dev/no-such-modem")) << missing.error.toStdString();
}

struct ConnectedModem : ::testing::Test {
    // Members are built in declaration order, so the fake and its path exist before modem and
    // SetUp use them.
    FakeModem fake{[] {
        FakeModem::Script s;
        s.notices = kNoise; // every answer comes after a few unsolicited lines
        s.refused = {"13900000009"};
        return s;
    }()};
    GsmModem modem{quickLimits()};
    void SetUp() override { ASSERT_TRUE(modem.connect(fake.path()).connected); }
};

TEST_F(ConnectedModem, SendsLatinChineseAndLongChineseTexts) {
    const QString latin = "Hello from the salon";
    ASSERT_TRUE(modem.send("13800000001", latin)) << modem.lastError().toStdString();
    const QString chinese = QString::fromUtf8("生日快乐！");
    ASSERT_TRUE(modem.send("13800000002", chinese));
    const QString longChinese =
        QString::fromUtf8("尊敬的会员：本店三月护肤节全场八折，储值再送积分，欢迎预约光临。")
            .repeated(5)
            .left(155);
    // 155 UCS2 characters need three parts: 67 + 67 + 21.
    ASSERT_EQ(longChinese.size(), 155);
    ASSERT_TRUE(modem.send("+8613800000003", longChinese));

    const QList<FakeModem::Part> parts = fake.parts();
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0].coding, 0);
    // The 7-bit PDU must equal the one smspdu builds, byte for byte.
    EXPECT_EQ(parts[0].pdu, smspdu::submitPdu("13800000001", latin, smspdu::Coding::Gsm7).hex);
    EXPECT_EQ(parts[0].reference, -1);
    EXPECT_EQ(parts[1].coding, 8);
    EXPECT_EQ(parts[1].text, chinese);
    // Three parts of 67, 67 and 21 characters under one reference.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(parts[i].coding, 8);
        EXPECT_EQ(parts[i].phone, "+8613800000003");
        EXPECT_EQ(parts[i].reference, parts[2].reference);
        EXPECT_EQ(parts[i].total, 3);
        EXPECT_EQ(parts[i].sequence, i - 1);
    }
    EXPECT_EQ(parts[2].text.size(), 67);
    EXPECT_EQ(parts[4].text.size(), 21);
    EXPECT_EQ(fake.messages(), QStringList({"13800000001: " + latin, "13800000002: " + chinese,
                                            "+8613800000003: " + longChinese}));
    // The fake answers +CMS ERROR: 304 when the AT+CMGS length does not match the PDU.
    for (const FakeModem::Part& p : parts)
        EXPECT_GT(p.cmgsLength, 0);
}

TEST_F(ConnectedModem, RefusedMessageFailsAndTheNextOneGoes) {
    EXPECT_FALSE(modem.send("13900000009", "hello"));
    EXPECT_TRUE(modem.lastError().contains("+CMS ERROR: 500")) << modem.lastError().toStdString();
    // A number that is not a phone fails as well, and the valid send after it still goes through.
    EXPECT_FALSE(modem.send("not a phone", "hello"));
    EXPECT_TRUE(modem.send("13800000001", "hello"));
    EXPECT_EQ(fake.messages(), QStringList({"13800000001: hello"}));
}

// Without its prompt the modem still waits for a message: ESC leaves that state, and the modem
// answers again for the next message.
TEST_F(ConnectedModem, MissingPromptEscapesAndResynchronises) {
    fake.setNoPrompt(true);
    // The fake takes what follows as the PDU and gives no answer, so this send fails. The second
    // send shows that the dialogue recovered.
    EXPECT_FALSE(modem.send("13800000001", "first"));
    fake.setNoPrompt(false);
    EXPECT_TRUE(modem.send("13800000002", "second")) << modem.lastError().toStdString();
    EXPECT_EQ(fake.messages(), QStringList({"13800000002: second"}));
}

TEST_F(ConnectedModem, ModemFallingSilentFailsWithinItsLimitThenRecovers) {
    fake.setSilent(true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(modem.send("13800000001", "lost"));
    // Checks that the send gives up within its limits and does not wait for an answer that never
    // comes.
    EXPECT_LT(clock.elapsed(), 20000);
    fake.setSilent(false);
    EXPECT_TRUE(modem.send("13800000001", "back")) << modem.lastError().toStdString();
    EXPECT_EQ(fake.messages(), QStringList({"13800000001: back"}));
}

TEST(GsmModem, PortSettingKeepsOldNumbersAndTakesPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "/dev/ttyS0"},
        {"3", "/dev/ttyS2"},
        {"COM2", "/dev/ttyS1"},
        {"0", "/dev/ircomm0"},
        {" /dev/ttyUSB0 ", "/dev/ttyUSB0"},
        {"/dev/pts/4", "/dev/pts/4"},
        {"ttyACM0", "ttyACM0"},
    };
    // Bare numbers and COMn map to /dev/ttyS with one less ("3" to ttyS2), "0" maps to
    // /dev/ircomm0, and any other value is trimmed and used as given.
    for (const auto& [setting, port] : cases)
        EXPECT_EQ(serialPortName(setting), port) << setting;
}

} // namespace
