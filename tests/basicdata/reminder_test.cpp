/*
 * Tests the reminder-interval and exchange-goods setup in two ways: first through the plain
 * operations on the test world's database, then through the TFormspsz window. For the window
 * tests, each modal dialog it opens is answered by the handler set on w.dialogs.answer before the
 * call. A consumption line's reminder date comes from the interval stored for its goods. Adding,
 * changing or deleting an interval moves the goods out of, or back into, the list of goods that
 * have no interval. Exchange goods are saved by name: an unknown name adds a row and a known name
 * rewrites that row.
 */
#include "basicdata/exchange_dialog.h"
#include "basicdata/exchange_ops.h"
#include "basicdata/goods_window.h"
#include "basicdata/reminder_dialogs.h"
#include "basicdata/reminder_goods_dialog.h"
#include "basicdata/reminder_interval_ops.h"

#include "support/test_world.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(ReminderOps, ReminderDateForAConsumptionLine) {
    TestWorld w(true);
    const QDate today(2024, 3, 5);
    // With a 30-day interval stored for this service, 2024-03-05 plus 30 days gives 2024-04-04,
    // and the line is flagged.
    const ReminderDate with = reminderDateFor(w.db, "面部护理", today);
    EXPECT_EQ(with.tsrq, QDate(2024, 4, 4));
    EXPECT_TRUE(with.flagged);
    EXPECT_EQ(with.sftsjl, "是");
    EXPECT_EQ(with.sfcl, "否");
    const ReminderDate without = reminderDateFor(w.db, "修眉", today);
    // Goods with no interval fall back to 720 days after today and are not flagged.
    EXPECT_EQ(without.tsrq, today.addDays(720));
    EXPECT_FALSE(without.flagged);
    EXPECT_EQ(without.sftsjl, "否");
    EXPECT_EQ(without.sfcl, "否");
}

TEST(ReminderOps, AddChangeDeleteAndTheGoodsLeftWithout) {
    TestWorld w(true);
    auto without = [&](const QString& category) {
        QStringList out;
        const auto goods = goodsWithoutReminder(w.db, category);
        for (const Row& r : goods.value())
            out << r.value("spmc").toString();
        return out;
    };
    // The 所有 category gives the widest list, 11 goods, and 服务类 narrows it to 5. Goods that already
    // have an interval are left out of both.
    EXPECT_EQ(without("所有").size(), 11);
    EXPECT_EQ(without("服务类").size(), 5);
    EXPECT_FALSE(without("所有").contains("面部护理"));

    struct Case {
        QString text, message;
    };
    // Each bad interval text gets its own message: empty, not a number, or not a whole number.
    for (const Case& c : {Case{"", "间隔天数据不能为空！"}, Case{"1.2.3", "提示天数间隔不是有效的数字！"},
                          Case{"2.5", "提示天数间隔必须是整数！"}})
        EXPECT_EQ(addReminder(w.services, "修眉", c.text).message(), c.message);
    ASSERT_TRUE(addReminder(w.services, "修眉", "14").ok());
    EXPECT_FALSE(without("服务类").contains("修眉"));
    // The new 14-day interval takes effect at once: 2024-03-05 plus 14 days gives 2024-03-19.
    EXPECT_EQ(reminderDateFor(w.db, "修眉", QDate(2024, 3, 5)).tsrq, QDate(2024, 3, 19));

    // Changing an interval goes by the row's iid, not by the goods name.
    const QVariant iid = w.scalar("select iid from fy_spxhhtsb where spmc='修眉'");
    EXPECT_EQ(changeReminder(w.services, iid, "").message(), "提醒间隔不能为空！");
    ASSERT_TRUE(changeReminder(w.services, iid, "30").ok());
    EXPECT_EQ(reminderDateFor(w.db, "修眉", QDate(2024, 3, 5)).tsrq, QDate(2024, 4, 4));
    ASSERT_TRUE(deleteReminder(w.services, "修眉").ok());
    EXPECT_TRUE(without("服务类").contains("修眉"));
    // After deletion the goods have no reminder again, and their dates are no longer flagged.
    EXPECT_FALSE(reminderDateFor(w.db, "修眉", QDate(2024, 3, 5)).flagged);
}

TEST(ExchangeOps, SaveByName) {
    TestWorld w(true);
    struct Case {
        ExchangeGoodsRequest request;
        QString message, field;
    };
    // Requests are given as name, stock, exchange points, pinyin code and goods number. A missing
    // goods number is reported against the spmc field.
    const QList<Case> cases = {
        {{"", "1", "1", "", "D"}, "商品名称不能为空！", "spmc"},
        {{"伞", "1", "1", "", ""}, "商品编码不能为空！", "spmc"},
        {{"伞", "", "1", "", "D"}, "库存数量不能为空！", "kcsl"},
        {{"伞", "1", "", "", "D"}, "兑换积分不能为空！", "dhjf"},
        {{"伞", "1.2.3", "1", "", "D"}, "库存数量不是有效的数字！", "kcsl"},
    };
    for (const Case& c : cases) {
        const auto out = saveExchangeGoods(w.services, c.request);
        EXPECT_EQ(out.message(), c.message);
        EXPECT_EQ(out.field(), c.field);
    }
    const auto added = saveExchangeGoods(w.services, {"伞", "5", "80", "s", "DH003"});
    ASSERT_TRUE(added.ok());
    EXPECT_FALSE(added->updated);
    // 化妆包 already exists, so saving under its name rewrites that row's stock, pinyin code and
    // number instead of adding a row.
    const auto changed = saveExchangeGoods(w.services, {"化妆包", "3", "250", "hzb2", "DH009"});
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed->message, "修改成功");
    const Row r = *w.db.row("select * from fy_dhspszb where spmc='化妆包'");
    EXPECT_DOUBLE_EQ(r.value("kcsl").toDouble(), 3);
    EXPECT_EQ(r.value("pyzjh").toString(), "hzb2");
    EXPECT_EQ(r.value("spbh").toString(), "DH009");
    ASSERT_TRUE(deleteExchangeGoods(w.services, "伞").ok());
    EXPECT_EQ(w.count("fy_dhspszb"), 2);
}

TEST(ReminderWindow, CategoryNarrowsTheGoodsAndIntervalsAreGivenInARow) {
    TestWorld w(true);
    TFormspsz form(w.services);
    // The handler is entered again for each dialog the window opens, including the interval
    // dialogs opened from inside the picker while it is still showing.
    w.dialogs.answer = [&](QDialog& d) {
        if (auto* pick = qobject_cast<TFormspxhhts*>(&d)) {
            EXPECT_EQ(pick->category()->currentText(), "所有");
            EXPECT_EQ(pick->goods()->count(), 11);
            pick->category()->setCurrentText("产品类");
            EXPECT_EQ(pick->goods()->count(), 6);
            pick->confirm(); // 保湿面霜, refused first, then 20 days
            pick->confirm(); // 洗面奶 next, 45 days
            // The two goods that now have an interval drop out of the picker: 6 less 2 leaves 4.
            EXPECT_EQ(pick->goods()->count(), 4);
            // Rejecting the picker closes it, and the intervals already saved stay in place.
            return int(QDialog::Rejected);
        }
        auto& interval = static_cast<TFormtsspjg&>(d);
        const QString spmc = interval.findChild<QLineEdit*>("spmc")->text();
        if (spmc == "保湿面霜") {
            interval.save();
            EXPECT_EQ(w.prompt.last(), "间隔天数据不能为空！");
            interval.findChild<QLineEdit*>("tsjg")->setText("20");
        } else {
            interval.findChild<QLineEdit*>("tsjg")->setText("45");
        }
        interval.save();
        EXPECT_EQ(interval.result(), QDialog::Accepted);
        return interval.result();
    };
    form.addReminders();
    // One reminder from the fixture plus the two just added.
    ASSERT_EQ(form.reminders()->count(), 3);
    EXPECT_EQ(form.reminders()->model()->value(2, "spmc").toString(), "洗面奶");

    // Row 1 is 保湿面霜 with its 20-day interval.
    form.reminders()->setCurrentIndex(1);
    w.dialogs.answer = [&](QDialog& d) {
        auto& change = static_cast<TFormxgts&>(d);
        EXPECT_EQ(change.findChild<QLineEdit*>("tsjg")->text(), "20");
        EXPECT_TRUE(change.findChild<QLineEdit*>("spmc")->isReadOnly());
        change.findChild<QLineEdit*>("tsjg")->setText("10");
        change.save();
        return change.result();
    };
    form.changeReminder();
    EXPECT_DOUBLE_EQ(w.scalar("select tsjg from fy_spxhhtsb where spmc='保湿面霜'").toDouble(), 10);

    // The queued true answers the delete confirmation.
    w.prompt.answers = {true};
    form.deleteReminder(); // the list is back on its first row
    EXPECT_EQ(w.prompt.last(), "您确定要删除此条记录吗？");
    EXPECT_EQ(w.count("fy_spxhhtsb", "spmc='面部护理'"), 0);
    EXPECT_EQ(form.reminders()->count(), 2);
}

TEST(ExchangeWindow, ChangeRewritesAndStaysOpen) {
    TestWorld w(true);
    TFormspsz form(w.services);
    // moveTo selects the row whose spmc matches, and the change acts on the selected goods.
    ASSERT_TRUE(form.exchangeGoods()->moveTo("spmc", "试用装面霜"));
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormdhspsz&>(d);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("kcsl")->text(), "20");
        dialog.findChild<QLineEdit*>("kcsl")->setText("18");
        dialog.save();
        // Saving a change does not accept the dialog. It stays open with its fields cleared, and
        // the handler closes it by returning its result.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.findChild<QLineEdit*>("spmc")->text().isEmpty());
        return dialog.result();
    };
    form.changeExchangeGoods();
    EXPECT_EQ(w.prompt.last(), "修改成功");
    EXPECT_DOUBLE_EQ(w.scalar("select kcsl from fy_dhspszb where spmc='试用装面霜'").toDouble(), 18);
    // The window's list is reloaded, so the model already shows the new stock.
    EXPECT_EQ(form.exchangeGoods()->model()->value(1, "kcsl").toDouble(), 18);
}
