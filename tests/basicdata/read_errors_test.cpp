/*
 * Checks that failed reads come back as refusals rather than empty results. Each list read is run
 * once on a seeded world and again after its table is dropped, and the second message must name
 * the table. A GridPanel fed by a failing read empties itself and shows an Error prompt with the
 * read's caption. The windows and the package picker are then built over a damaged table; they
 * must show an error while their other lists load as usual.
 */
#include "basicdata/employee_ops.h"
#include "basicdata/exchange_ops.h"
#include "basicdata/goods_ops.h"
#include "basicdata/goods_window.h"
#include "basicdata/grid_panel.h"
#include "basicdata/levels_ops.h"
#include "basicdata/levels_window.h"
#include "basicdata/package_ops.h"
#include "basicdata/package_picker.h"
#include "basicdata/reminder_interval_ops.h"

#include "support/test_world.h"

#include <QComboBox>
#include <functional>
#include <gtest/gtest.h>

// A damaged table must never read as "no data": every list read refuses with the database's
// message, and the windows show it.

namespace {

// The read's refusal message, or empty when it succeeded.
template <class T> QString failure(const Outcome<T>& out) {
    return out.ok() ? QString() : out.message();
}

// Collects the kind of each shown prompt in order, so a test can check the number and type of
// messages at once.
QList<Prompt::Kind> kinds(const ScriptedPrompt& prompt) {
    QList<Prompt::Kind> out;
    for (const auto& s : prompt.shown)
        out << s.kind;
    return out;
}

} // namespace

TEST(ReadErrors, EveryListReadRefusesWhenItsTableIsGone) {
    struct Case {
        const char* table;
        std::function<QString(Database&)> read;
    };
    // Several reads share one table, and goodsRows is tried both with an empty query and with a
    // Filtered one.
    const QList<Case> cases = {
        {"fy_zzszb", [](Database& db) { return failure(levelRows(db)); }},
        {"fy_yhfsszb", [](Database& db) { return failure(schemeRows(db)); }},
        {"fy_ygb", [](Database& db) { return failure(employeeRows(db)); }},
        {"fy_ygb", [](Database& db) { return failure(employeeNames(db)); }},
        {"fy_splbszb", [](Database& db) { return failure(categoryRows(db)); }},
        {"fy_splbszb", [](Database& db) { return failure(categoryNames(db)); }},
        {"fy_spmcszb", [](Database& db) { return failure(goodsRows(db, {})); }},
        {"fy_spmcszb",
         [](Database& db) {
             return failure(goodsRows(db, {GoodsQuery::Filtered, "服务类", "m"}));
         }},
        {"fy_spmcszb", [](Database& db) { return failure(serviceItems(db)); }},
        {"fy_dhspszb", [](Database& db) { return failure(exchangeGoodsRows(db)); }},
        {"fy_spxhhtsb", [](Database& db) { return failure(reminderRows(db)); }},
        {"fy_spxhhtsb", [](Database& db) { return failure(goodsWithoutReminder(db, "所有")); }},
        {"fy_tcb", [](Database& db) { return failure(packageNames(db)); }},
        {"fy_tcb", [](Database& db) { return failure(packageNameRows(db)); }},
        {"fy_tcb", [](Database& db) { return failure(packageLines(db, "美颜套餐")); }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world because it drops a table.
        TestWorld w(true);
        ASSERT_EQ(c.read(w.db), QString()) << c.table; // readable while the table is there
        w.db.exec(QString("drop table %1").arg(c.table));
        const QString message = c.read(w.db);
        // The table name in the message shows that the refusal carries the database's own error.
        EXPECT_TRUE(message.contains(c.table)) << c.table << ": " << message.toStdString();
    }
}

TEST(ReadErrors, GridPanelShowsTheErrorInsteadOfAnEmptyList) {
    TestWorld w(true);
    bool broken = false;
    // The read is a lambda in which the broken flag switches it from two rows to a refusal with a
    // message, an empty field and the caption 错误.
    GridPanel panel(
        w.prompt, "列表", {{"jbmc", "级别"}},
        [&]() -> Outcome<QList<Row>> {
            if (broken) return Outcome<QList<Row>>::refuse("no such table: fy_zzszb", {}, "错误");
            return QList<Row>{Row{{"jbmc", "金卡"}}, Row{{"jbmc", "银卡"}}};
        },
        nullptr);
    ASSERT_TRUE(panel.reload());
    ASSERT_EQ(panel.count(), 2);
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    // Rows shown before a failed read may be stale: the grid empties and says why.
    broken = true;
    // After a failed reload the grid holds no rows and no current row, and exactly one Error
    // prompt carries the read's text and caption.
    EXPECT_FALSE(panel.reloadAt("jbmc", "银卡"));
    EXPECT_EQ(panel.count(), 0);
    EXPECT_FALSE(panel.hasCurrent());
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
    EXPECT_EQ(w.prompt.shown.last().caption, "错误");
    EXPECT_EQ(w.prompt.last(), "no such table: fy_zzszb");
}

TEST(ReadErrors, LevelsWindowShowsADamagedLevelTable) {
    TestWorld w(true);
    // Renaming the table keeps its data under another name, so only the level read fails while
    // fy_yhfsszb is untouched.
    w.db.exec("alter table fy_zzszb rename to fy_zzszb_damaged");
    TFormfyksz form(w.services);
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.shown.first().kind, Prompt::Kind::Error);
    EXPECT_TRUE(w.prompt.last().contains("fy_zzszb")) << w.prompt.last().toStdString();
    EXPECT_EQ(form.levels()->count(), 0);
    // The other list of the window reads its own table as usual.
    EXPECT_EQ(form.schemes()->count(), w.count("fy_yhfsszb"));
    EXPECT_GT(form.schemes()->count(), 0);
}

TEST(ReadErrors, GoodsWindowShowsAMissingCategoryTableInItsListAndFilter) {
    TestWorld w(true);
    w.db.exec("drop table fy_splbszb");
    // Two readers use the category table while the window is built, the category list and the
    // filter combo, so exactly two Error prompts appear. The goods list reads fy_spmcszb and is
    // not affected.
    TFormspsz form(w.services);
    // One message for the category list, one for the filter's choices; nothing else complains.
    EXPECT_EQ(kinds(w.prompt), (QList<Prompt::Kind>{Prompt::Kind::Error, Prompt::Kind::Error}));
    for (const QString& text : w.prompt.texts())
        EXPECT_TRUE(text.contains("fy_splbszb")) << text.toStdString();
    EXPECT_EQ(form.categories()->count(), 0);
    EXPECT_EQ(form.filter()->count(), 1); // only "所有"
    EXPECT_EQ(form.goods()->count(), w.count("fy_spmcszb"));
}

TEST(ReadErrors, PackagePickerShowsUnreadablePackages) {
    TestWorld w(true);
    w.db.exec("drop table fy_tcb");
    // No prompt count is fixed here: each prompt shown must be an Error that names fy_tcb.
    TFormxztc picker(w.services);
    EXPECT_FALSE(w.prompt.shown.isEmpty());
    for (const auto& s : w.prompt.shown) {
        EXPECT_EQ(s.kind, Prompt::Kind::Error);
        EXPECT_TRUE(s.text.contains("fy_tcb")) << s.text.toStdString();
    }
    // With no names read there is no current package, and lines() refuses instead of returning an
    // empty list.
    EXPECT_FALSE(picker.hasPackage());
    EXPECT_FALSE(picker.lines().ok());
}
