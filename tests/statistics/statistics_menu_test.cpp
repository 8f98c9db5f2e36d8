/*
 * For each statistics window, this test checks the access rules of its menu entry and, where it
 * has one, its navigator button. With no grants, the entry opens nothing and the button shows the
 * no-permission prompt. With only that entry granted, both bring up the window whose objectName
 * the row names, and the button does not add a second copy. The window's "返回" button then closes
 * it. Grants are reset at the start of each row, so one window's grant never lets the next window
 * open.
 */
#include "statistics/statistics_install.h"

#include "core/main_window.h"
#include "support/test_world.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(StatisticsMenu, EveryWindowOpensFromItsMenuEntryAndItsNavigatorButtonBehindItsGrant) {
    const struct {
        const char* entry;
        const char* window;
        const char* navigator; // empty: the menu only
    } windows[] = {
        {"s_fyqktj", "TFormfyqktj", "会员情况统计"},
        {"s_fycztj", "TFormfycztj", "会员充值统计"},
        {"N5", "TFormczmx", ""},
        {"s_spxhtj", "TFormsptj", "商品消费统计"},
        {"s_spkctj", "TFormkctj", "库存商品统计"},
        {"s_dhsptj", "TFormdhtj", "兑换商品统计"},
        {"s_fyxhtj", "TFormxhtj", "会员消费统计"},
    };
    TestWorld w;
    MainWindow main(w.services, w.home());
    installStatistics(main);
    for (const auto& k : windows) {
        main.applyGrants({});
        EXPECT_EQ(main.openWindow(k.entry), nullptr) << k.entry;
        // An empty navigator string has a zero first byte, so rows like "N5" check only the menu
        // entry.
        if (*k.navigator) {
            w.prompt.clear();
            main.navigatorButton(QString::fromUtf8(k.navigator))->click();
            EXPECT_EQ(w.prompt.last(), "您没有此操作权限") << k.entry;
        }

        main.applyGrants({k.entry});
        QWidget* opened = main.openWindow(k.entry);
        ASSERT_NE(opened, nullptr) << k.entry;
        EXPECT_EQ(opened->objectName(), k.window);
        if (*k.navigator) {
            main.navigatorButton(QString::fromUtf8(k.navigator))->click();
            // Closing goes through deferred deletion, so the posted deletes are run before
            // openWindows() is counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The menu opened the window already, so the button must reuse it rather than open
            // another.
            ASSERT_EQ(main.openWindows().size(), 1) << k.entry;
            EXPECT_EQ(main.openWindows()[0]->objectName(), k.window);
        }
        // "返回" closes it.
        auto* back = main.openWindows()[0]->findChild<QPushButton*>("返回");
        ASSERT_NE(back, nullptr) << k.entry;
        back->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(main.openWindows().isEmpty()) << k.entry;
    }
}

} // namespace
