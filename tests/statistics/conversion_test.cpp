/*
 * Tests the TFormzhjecx window against rows written straight into fy_zdzjeb. The fixture seeds
 * five conversions before each test. Each test builds the window from the shared services and
 * drives its card and date fields and its query page buttons. Results are checked by reading grid
 * columns and the zhje total label, prompts through w.prompt, exports through a RecordingWriter
 * set on the page, and opening through a menu grant on a MainWindow. Both date fields start on
 * this test world's today, 2024-03-05, which three of the five rows carry.
 */
#include "core/query_page.h"
#include "statistics/conversion_ops.h"
#include "statistics/conversion_query_window.h"
#include "statistics/statistics_install.h"

#include "core/date_picker.h"
#include "core/main_window.h"
#include "platform/workbook_writer.h"
#include "support/stats_support.h"
#include "support/test_world.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using stats_test::RecordingWriter;

// Rows are added again before every test, so each test starts from the same five conversions and
// its own TestWorld.
struct ConversionWindow : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        // A scheme of 1000 → 50: a card that reached 2350 gets 100 and keeps 350.
        add("8001", "张三", 2350, 100, 350, "2024-03-05");
        // This earlier conversion for 8001 stays out of today's list. It appears once the dates
        // are cleared or cover 03-01.
        add("8001", "张三", 1200, 50, 200, "2024-03-01");
        add("8102", "李四", 1000, 50, 0, "2024-03-05");
        add("9001", "王五", 3000, 150, 0, "2024-03-05");
        // This row is the oldest, so it comes first when the dates are cleared. It lies outside
        // the 03-01 to 03-04 period of the second test.
        add("8001", "张三", 1010, 50, 10, "2024-02-20");
    }
    // Writes one conversion with fixed level and scheme texts, binding every other value by name.
    void add(const char* fykh, const char* fyxm, double ljxhje, double zhje, double yxje, const char* drq) {
        w.db.exec("insert into fy_zdzjeb(fykh,fyxm,fydj,yhfs,ljxhje,zhje,yxje,drq) "
                  "values(:k,:n,'金卡','满千返五十',"
                  ":l,:z,:y,:d)",
                  {{":k", fykh}, {":n", fyxm}, {":l", ljxhje}, {":z", zhje}, {":y", yxje}, {":d", drq}});
    }
    // Returns the display text of column c for each row the grid model holds, in row order. Column
    // 0 is the row number and the rest follow the headers checked below.
    QStringList column(TFormzhjecx& window, int c) {
        QStringList out;
        auto* model = window.page()->grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->data(model->index(r, c)).toString();
        return out;
    }
};

TEST_F(ConversionWindow, OpensOnTodayAndListsTodaysConversionsByCardWithTheirTotal) {
    TFormzhjecx window(w.services);
    EXPECT_EQ(window.windowTitle(), "累计消费金额转现金信息");
    EXPECT_EQ(window.from()->text(), "2024-03-05");
    EXPECT_EQ(window.to()->text(), "2024-03-05");
    EXPECT_TRUE(window.card()->text().isEmpty());
    auto* model = window.page()->grid()->model();
    QStringList heads;
    for (int c = 0; c < model->columnCount(); ++c)
        heads << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(heads, QStringList({"序号", "会员卡号", "会员姓名", "会员等级", "优惠方式",
                                  "转换时累计消费金额", "转换金额", "转换后余消费金额", "日期"}));

    // Clicking 查询 with the default fields lists only today's three rows, one per card. Their total
    // is 100 + 50 + 150 = 300.
    window.page()->button("查询")->click();
    EXPECT_EQ(column(window, 1), QStringList({"8001", "8102", "9001"}));
    EXPECT_EQ(column(window, 0), QStringList({"1", "2", "3"}));
    // Whole amounts show without decimals: 2350 prints as "2350", not "2350.00".
    EXPECT_EQ(column(window, 5)[0], "2350");
    EXPECT_EQ(column(window, 6)[0], "100");
    EXPECT_EQ(column(window, 7)[0], "350");
    EXPECT_EQ(window.page()->totalLabel("zhje")->text(), "转换金额合计：300");
    // A query that finds rows shows no prompt at all.
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    // A picture is taken only when the screenshot variable names a directory. Otherwise the test
    // writes no files.
    if (const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS"); !dir.isEmpty()) {
        window.resize(1100, 420);
        window.grab().save(QDir(dir).filePath("conversions.png"));
    }
}

TEST_F(ConversionWindow, PrefixAndClearedDatesListEveryMatchingConversionInDateOrder) {
    TFormzhjecx window(w.services);
    // Prefix "8" with both dates blank matches every 8xxx row on any day: the three 8001 rows and
    // 8102. Their total is 100 + 50 + 50 + 50 = 250.
    window.card()->setText("8");
    window.from()->setText("");
    window.to()->setText("");
    // query() returns true when the fields are accepted, so ASSERT stops the test early if they
    // are refused.
    ASSERT_TRUE(window.page()->query());
    EXPECT_EQ(column(window, 1), QStringList({"8001", "8001", "8001", "8102"}));
    EXPECT_EQ(column(window, 8), QStringList({"2024-02-20", "2024-03-01", "2024-03-05", "2024-03-05"}));
    EXPECT_EQ(window.page()->totalLabel("zhje")->text(), "转换金额合计：250");

    // A period typed without leading zeros; the card prefix "80" leaves 8102 out.
    window.card()->setText("80");
    // Short dates are accepted. The period 2024-3-1 to 2024-3-4 keeps only 8001's conversion of
    // 03-01, worth 50.
    window.from()->setText("2024-3-1");
    window.to()->setText("2024-3-4");
    ASSERT_TRUE(window.page()->query());
    EXPECT_EQ(column(window, 8), QStringList({"2024-03-01"}));
    EXPECT_EQ(window.page()->totalLabel("zhje")->text(), "转换金额合计：50");
}

TEST_F(ConversionWindow, AnEmptyResultSaysSoAndShowsZeroAndABadDateIsRefused) {
    TFormzhjecx window(w.services);
    ASSERT_TRUE(window.page()->query());
    // A typed percent sign is matched as itself, not as a wildcard. No card number contains it, so
    // the list is empty.
    window.card()->setText("%");
    ASSERT_TRUE(window.page()->query());
    EXPECT_EQ(window.page()->model()->rowCount(), 0);
    EXPECT_EQ(window.page()->totalLabel("zhje")->text(), "转换金额合计：0");
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");

    window.card()->clear();
    // An impossible day makes query() return false, and the prompt quotes the text exactly as
    // typed.
    window.to()->setText("2024-02-30");
    EXPECT_FALSE(window.page()->query());
    EXPECT_EQ(w.prompt.last(), "2024-02-30不是有效的日期！");
}

TEST_F(ConversionWindow, ExportsTheListWithoutTheRowNumbers) {
    TFormzhjecx window(w.services);
    RecordingWriter writer;
    // The page writes through this recording writer, so the titles and rows it was handed can be
    // inspected.
    window.page()->writer = &writer;
    window.page()->button("导出Excel")->click(); // nothing queried yet: nothing to export
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    ASSERT_TRUE(window.page()->query());
    // Queues the name the save dialog answers with. The page adds the .xlsx suffix, as the opened
    // path below shows.
    w.prompt.files << QDir(w.home()).filePath("conversions");
    window.page()->button("导出Excel")->click();
    // The grid's 序号 row number column is not exported: the titles start at the card column.
    EXPECT_EQ(writer.titles, QStringList({"会员卡号", "会员姓名", "会员等级", "优惠方式",
                                          "转换时累计消费金额", "转换金额", "转换后余消费金额", "日期"}));
    ASSERT_EQ(writer.rows.size(), 3);
    EXPECT_EQ(writer.rows[0],
              QVariantList({"8001", "张三", "金卡", "满千返五十", "2350", "100", "350", "2024-03-05"}));
    // After writing, the page opens the finished file once through the prompt service.
    EXPECT_EQ(w.prompt.opened, QStringList({QDir(w.home()).filePath("conversions.xlsx")}));
}

TEST_F(ConversionWindow, OpensFromItsMenuEntryAndCloses) {
    MainWindow main(w.services, w.home());
    installStatistics(main);
    // Grants the entry's key so that openWindow is allowed to open it.
    main.applyGrants({"s_xhjezxj"});
    QWidget* opened = main.openWindow("s_xhjezxj");
    ASSERT_NE(opened, nullptr);
    // The opened widget carries its class name as its object name.
    EXPECT_EQ(opened->objectName(), "TFormzhjecx");
    auto* window = qobject_cast<TFormzhjecx*>(opened);
    ASSERT_NE(window, nullptr);
    window->page()->button("返回")->click();
    // 返回 may leave the window to a deferred deletion. Delivering DeferredDelete events here lets
    // it be destroyed before the open window list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.openWindows().isEmpty());
}

} // namespace
