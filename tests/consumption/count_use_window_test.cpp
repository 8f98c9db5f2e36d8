/*
 * Drives the count-use dialog TFormcsxh from the counter window TFormfykh using scripted dialog
 * answers. Counter installs the count-use operations on the window and routes each dialog the
 * window opens to the queued steps. Each step acts inside the modal dialog and returns its result,
 * and seen records the object names of the dialogs shown. pick selects a service in the items
 * grid, types a count and presses 添加》. shownUses reads the grid's kycs, which shows what would be
 * left after the pending lines rather than the stored value. The database is checked only after
 * the dialog closes.
 */
#include "consumption_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "consumption/consumption_install.h"
#include "consumption/consumption_window.h"
#include "consumption/count_use_window.h"
#include "core/main_window.h"
#include "core/rows_model.h"
#include "support/scripted_dialogs.h"

namespace {

struct Counter : ScriptedDialogs {
    explicit Counter(TestWorld& w) : window(w.services) {
        // installCountUse attaches the 计次消费 and 次数消费冲正 operations; without an attached operation,
        // those buttons stay disabled.
        installCountUse(window, w.services);
        // The answer lambda captures this, so the Counter must stay alive while the window opens
        // dialogs.
        w.dialogs.answer = [this](QDialog& d) { return (*this)(&d); };
    }
    void find(const QString& card) {
        window.searchEdit()->setText(card);
        window.lookUp();
    }
    TFormfykh window;
};

void pick(TFormcsxh& dialog, const QString& service, const QString& quantity) {
    RowsModel* items = dialog.itemsModel();
    // The last row whose fwmc matches becomes current in column 1; if none matches, the current
    // row is left as it was.
    for (int row = 0; row < items->rowCount(); ++row)
        if (items->value(row, "fwmc").toString() == service)
            dialog.itemsGrid()->setCurrentIndex(items->index(row, 1));
    dialog.quantityEdit()->setText(quantity);
    dialog.button("添加》")->click();
}

double shownUses(TFormcsxh& dialog, const QString& service) {
    RowsModel* items = dialog.itemsModel();
    for (int row = 0; row < items->rowCount(); ++row)
        if (items->value(row, "fwmc").toString() == service) return items->value(row, "kycs").toDouble();
    // -1 marks a service that is not in the grid.
    return -1;
}

} // namespace

TEST(CountUseWindow, CounterTakesUsesAtConfirmationAndPrintsTheReceipt) {
    TestWorld w(true);
    giveUses(w);
    Counter c(w);
    c.find("8003");
    ASSERT_TRUE(c.window.button("计次消费")->isEnabled());
    ASSERT_EQ(c.window.memberField("ycs")->text(), "10");
    c.steps << [&](QDialog* d) {
        auto* dialog = qobject_cast<TFormcsxh*>(d);
        EXPECT_EQ(dialog->windowTitle(), "次数消费");
        EXPECT_EQ(dialog->quantityEdit()->text(), "1");
        EXPECT_EQ(dialog->field(0)->text(), "8003");
        EXPECT_EQ(dialog->field(1)->text(), "王五");
        dialog->employeeBox()->setEditText("李四");
        // 2 then 1 of the same service make one line of 3; the grid shows 6 - 3 = 3 while the
        // stored kycs stays 6.
        pick(*dialog, "面部护理", "2");
        pick(*dialog, "面部护理", "1");
        // The grid shows what would be left; the member's uses have not moved yet.
        EXPECT_EQ(shownUses(*dialog, "面部护理"), 3);
        EXPECT_EQ(w.scalar("select kycs from fy_csxhxmb_bak where fwmc='面部护理'").toDouble(), 6);
        EXPECT_EQ(dialog->linesModel()->rowCount(), 1);
        EXPECT_EQ(dialog->linesModel()->value(0, "xhcs").toDouble(), 3);

        // Beyond what is left: refused, nothing added.
        pick(*dialog, "面部护理", "4");
        EXPECT_TRUE(w.prompt.last().startsWith("消费次数不能大于可用次数"));
        EXPECT_EQ(dialog->linesModel()->value(0, "xhcs").toDouble(), 3);

        // This answer is consumed by the print question that follows 确定.
        w.prompt.answers << true; // print the receipt
        dialog->remarkEdit()->setText("护理");
        dialog->button("确定")->click();
        return dialog->result();
    };
    c.window.button("计次消费")->click();
    EXPECT_EQ(c.seen, QStringList{"TFormcsxh"});
    EXPECT_TRUE(w.prompt.saw("您是否需要打印次报表"));
    // After confirmation ycs is 10 - 3 = 7 and kycs is 3, and a single receipt was printed.
    EXPECT_EQ(cardValue(w, "8003", "ycs"), 7);
    EXPECT_EQ(w.scalar("select kycs from fy_csxhxmb_bak where fwmc='面部护理'").toDouble(), 3);
    EXPECT_EQ(w.scalar("select fkfs from fy_xhhzb where fykh='8003'").toString(), "次数");
    ASSERT_EQ(w.reports.count(RecordingReportRenderer::Mode::Print), 1);
    EXPECT_TRUE(w.reports.texts(0).contains("总余次数7"));
    EXPECT_TRUE(c.window.memberField("fykh")->text().isEmpty()); // cleared for the next customer
}

TEST(CountUseWindow, ReversalClosedWithoutConfirmingLeavesEverything) {
    TestWorld w(true);
    giveUses(w);
    Counter c(w);
    c.find("8003");
    const int summaries = w.count("fy_xhhzb");
    c.steps << [&](QDialog* d) {
        auto* dialog = qobject_cast<TFormcsxh*>(d);
        // The reversal uses the same class under the object name TFormcsxhcz, and it has no print
        // button.
        EXPECT_EQ(dialog->objectName(), "TFormcsxhcz");
        EXPECT_EQ(dialog->button("打印次数消费"), nullptr);
        pick(*dialog, "深层清洁", "2");
        // A reversal line is stored as -2, so the grid shows 4 + 2 = 6.
        EXPECT_EQ(shownUses(*dialog, "深层清洁"), 6);
        EXPECT_EQ(dialog->linesModel()->value(0, "xhcs").toDouble(), -2);
        dialog->button("取消")->click();
        return dialog->result();
    };
    c.window.button("次数消费冲正")->click();
    EXPECT_EQ(c.seen, QStringList{"TFormcsxhcz"});
    EXPECT_EQ(w.count("fy_xhmxlsb"), 0);
    EXPECT_EQ(w.count("fy_xhhzb"), summaries);
    EXPECT_EQ(w.scalar("select kycs from fy_csxhxmb_bak where fwmc='深层清洁'").toDouble(), 4);
    EXPECT_EQ(cardValue(w, "8003", "ycs"), 10);

    // The reversal confirmed gives the uses back.
    c.find("8003");
    c.steps << [&](QDialog* d) {
        auto* dialog = qobject_cast<TFormcsxh*>(d);
        pick(*dialog, "深层清洁", "2");
        dialog->button("确定")->click();
        return dialog->result();
    };
    c.window.button("次数消费冲正")->click();
    EXPECT_EQ(w.scalar("select kycs from fy_csxhxmb_bak where fwmc='深层清洁'").toDouble(), 6);
    // A confirmed reversal adds 10 + 2 = 12 to ycs and shows no report.
    EXPECT_EQ(cardValue(w, "8003", "ycs"), 12);
    EXPECT_EQ(w.reports.shown.size(), 0);
}

// Half a use bought is half a use to spend; the count field says what it accepts.
TEST(CountUseWindow, PartOfAUseIsSpentAsTyped) {
    TestWorld w(true);
    // Both kycs and ycs start at half a use.
    w.db.exec("update fy_csxhxmb_bak set kycs=0.5 where fykh='8003' and fwmc='面部护理'");
    w.db.exec("update fy_khkhb set ycs=0.5 where fykh='8003'");
    Counter c(w);
    c.find("8003");
    c.steps << [&](QDialog* d) {
        auto* dialog = qobject_cast<TFormcsxh*>(d);
        struct Case {
            const char* typed;
            const char* message; // nullptr: added
        };
        // 1 is over the 0.5 left; 0.333 has three decimals and fails the format check before the
        // limit is tested; 0.5 is added. The prompt log is cleared each time, so it holds only
        // that case's message.
        const Case cases[] = {
            {"1", "消费次数不能大于可用次数！可用次数：0.5"},
            {"0.333", "消费次数必须大于0，最多两位小数！"},
            {"0.5", nullptr},
        };
        for (const Case& k : cases) {
            w.prompt.clear();
            pick(*dialog, "面部护理", k.typed);
            EXPECT_EQ(w.prompt.texts(), k.message ? QStringList{QString::fromUtf8(k.message)} : QStringList())
                << k.typed;
        }
        EXPECT_EQ(dialog->linesModel()->rowCount(), 1);
        EXPECT_EQ(dialog->linesModel()->value(0, "xhcs").toDouble(), 0.5);
        // 0.5 - 0.5 leaves 0 shown.
        EXPECT_EQ(shownUses(*dialog, "面部护理"), 0);
        w.prompt.answers << false; // no receipt
        dialog->button("确定")->click();
        return dialog->result();
    };
    c.window.button("计次消费")->click();
    EXPECT_EQ(c.seen, QStringList{"TFormcsxh"});
    EXPECT_EQ(w.scalar("select kycs from fy_csxhxmb_bak where fykh='8003'").toDouble(), 0);
    EXPECT_EQ(cardValue(w, "8003", "ycs"), 0);
    EXPECT_EQ(w.scalar("select xhcs from fy_xhhzb where fykh='8003' and fkfs='次数'").toDouble(), 0.5);
}

TEST(CountUseWindow, NoUsesLeftStopsBeforeTheWindow) {
    TestWorld w(true);
    Counter c(w);
    c.find("8001");
    // 8001 has no uses, so the click stops at a prompt and no dialog opens.
    c.window.button("计次消费")->click();
    EXPECT_TRUE(c.seen.isEmpty());
    EXPECT_EQ(w.prompt.last(), "没有可用次了！");
}

TEST(CountUseWindow, CounterFromTheMenuOffersBothButtons) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    // installConsumption alone enables both count-use buttons on a window opened from the menu.
    installConsumption(main);
    main.applyGrants({"m_fykgl", "s_fyxh"});
    auto* counter = qobject_cast<TFormfykh*>(main.openWindow("s_fyxh"));
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->button("计次消费")->isEnabled());
    EXPECT_TRUE(counter->button("次数消费冲正")->isEnabled());
}
