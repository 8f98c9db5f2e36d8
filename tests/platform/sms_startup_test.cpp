/*
 * Runs the main window's start-up connection to the SMS modem against a scripted fake modem, then
 * checks the status text in slot 4 and the session's connected flag. The fixture passes a real
 * GsmModem with short limits into Services beside the test world's other parts. Each test sets the
 * settings strfdxr and icom, then builds its own window and calls startSmsConnection. With strfdxr
 * "N" the fake receives no command at all.
 */
#include "core/main_window.h"
#include "platform/gsm_modem.h"

#include "fake_modem.h"
#include "support/test_world.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The main window connecting the modem at start-up, as the program does, against the fake modem.
struct StartupFixture : ::testing::Test {
    TestWorld w;
    // Short wake, command and SIM limits let a silent or refusing modem give up well inside the
    // 20-second waits below.
    GsmModem modem{[] {
        ModemLimits l;
        l.wakeMs = 300;
        l.commandMs = 1000;
        l.simMs = 1000;
        return l;
    }()};
    Services services{w.db,  w.session, w.settings, w.clock,   w.prompt,
                      modem, w.reports, w.dialogs,  w.receipts};

    QString statusAfterStartup(FakeModem& fake, const QString& enabled) {
        w.settings.strfdxr = enabled;
        w.settings.icom = fake.path();
        MainWindow main(services, w.home());
        main.startSmsConnection();
        // Waits until the status no longer shows the connecting text. On timeout the test fails,
        // but the status shown at that moment is still returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !main.statusText(4).startsWith(QString::fromUtf8("正在连接")); }, 20000));
        return main.statusText(4);
    }
};

TEST_F(StartupFixture, StatusLineNamesTheChip) {
    FakeModem fake;
    EXPECT_EQ(statusAfterStartup(fake, "Y"), "短信设备连接成功,芯片为:SIM800C!");
    EXPECT_TRUE(w.session.smsConnected);
}

TEST_F(StartupFixture, StatusLineTellsOfAFailedConnection) {
    FakeModem::Script script;
    script.pin = "SIM PUK";
    FakeModem fake(script);
    EXPECT_EQ(statusAfterStartup(fake, "Y"), "短信设备连接失败!");
    EXPECT_FALSE(w.session.smsConnected);
}

TEST_F(StartupFixture, NothingIsConnectedUnlessTheSettingsAskForIt) {
    FakeModem fake;
    EXPECT_EQ(statusAfterStartup(fake, "N"), "短信设备未连接");
    EXPECT_FALSE(w.session.smsConnected);
    EXPECT_TRUE(fake.commands().isEmpty());
}

// The window stays usable while a silent modem is tried: its events keep being handled.
TEST_F(StartupFixture, SilentModemNeverHoldsUpTheWindow) {
    FakeModem::Script script;
    script.silent = true;
    FakeModem fake(script);
    w.settings.strfdxr = "Y";
    w.settings.icom = fake.path();
    MainWindow main(services, w.home());
    // A 20 ms tick is only counted while the event loop runs, so more than 10 ticks show the
    // window kept turning during the attempt.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    main.startSmsConnection();
    EXPECT_EQ(main.statusText(4), "正在连接短信设备……");
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.statusText(4) == "短信设备连接失败!"; }, 20000));
    EXPECT_GT(ticks, 10);
    EXPECT_FALSE(w.session.smsConnected);
}

} // namespace
