/*
 * Drives the reconciliation and statement windows on a demo TestWorld and checks their tables,
 * summaries and notes after values in fy_khkhb are changed directly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "accounts/reconciliation_window.h"
#include "accounts/statement_window.h"
#include "core/rows_model.h"
#include "support/test_world.h"

// The windows over the two operations: the check runs on its own connection and thread and lists
// what it found; the statement says in red where the card disagrees.

namespace {

// Clicks start, then pumps the event loop in 50 ms slices until the window stops running or 30 s
// pass, so a check finishing on another thread can report back. A window still running afterwards
// fails the test.
void runCheck(ReconciliationWindow& window) {
    window.findChild<QPushButton*>("start")->click();
    QElapsedTimer t;
    t.start();
    while (window.isRunning() && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    ASSERT_FALSE(window.isRunning());
}

TEST(ReconciliationWindow, ListsACardChangedBehindTheProgramsBack) {
    TestWorld w(true);
    {
        ReconciliationWindow window(w.services);
        EXPECT_EQ(window.windowTitle(), "账户核对");
        runCheck(window);
        ASSERT_TRUE(window.result().has_value());
        EXPECT_EQ(window.model()->rowCount(), 0);
        EXPECT_TRUE(window.findChild<QLabel*>("summary")->text().startsWith("全部会员账户与记录相符"));
    }
    w.db.exec("update fy_khkhb set kxhje=kxhje-50.8 where fykh='8001'");
    ReconciliationWindow window(w.services);
    runCheck(window);
    ASSERT_EQ(window.model()->rowCount(), 1);
    EXPECT_EQ(window.model()->value(0, "fykh").toString(), "8001");
    EXPECT_EQ(window.model()->value(0, "xm").toString(), "余额");
    // The difference is stored minus recorded, so lowering 1200 by 50.8 gives -50.8.
    EXPECT_NEAR(window.model()->value(0, "ce").toDouble(), -50.8, 0.001);
    EXPECT_TRUE(window.findChild<QLabel*>("summary")->text().contains("1项与记录不符"));
}

TEST(StatementWindow, SaysInRedWhereTheCardDisagrees) {
    TestWorld w(true);
    w.db.exec("update fy_khkhb set kxhje=49.2 where fykh='8001'");
    AccountStatementWindow window(w.services, "8001");
    EXPECT_EQ(window.windowTitle(), "会员账户明细");
    // The only record of 8001 is its issue, which gives 1200, so the note names both 1200 and the
    // stored 49.2.
    ASSERT_EQ(window.model()->rowCount(), 1);
    EXPECT_EQ(window.model()->value(0, "ywlx").toString(), "办卡");
    auto* note = window.findChild<QLabel*>("note");
    EXPECT_TRUE(note->text().startsWith("账户余额与记录不符：")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("1200") && note->text().contains("49.2")) << note->text().toStdString();
    EXPECT_TRUE(note->styleSheet().contains("red"));
}

} // namespace
