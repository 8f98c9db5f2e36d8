/*
 * Checks the deposit payment list. depositPaymentsQuery is run on the DepositsFixture data under
 * several filters, and its list and totals statements are read through listed and figures. Then
 * the TFormczmx window is driven through its query page's buttons and its date and name fields.
 * The window test runs in order: a first query, an Excel export, then narrower queries whose
 * results must replace the earlier rows and totals.
 */
#include "core/query_page.h"
#include "statistics/recharge_detail_window.h"
#include "statistics/recharge_stats_ops.h"

#include "core/date_picker.h"
#include "core/money.h"
#include "support/deposits_fixture.h"
#include "support/stats_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace stats_test;

namespace {

using DepositPayments = DepositsFixture;

// No filter, from none at all to a card with a full name, may bring in the consumption payment
// XH1. Because the count of 充值 must equal the list's size, every listed row is a deposit.
TEST_F(DepositPayments, NeverListConsumptionPaymentsWhateverTheFilters) {
    const QList<DepositFilter> filters = {{"", "", "", ""},
                                          {"8001", "", "", ""},
                                          {"", "张", "2024-03-05", "2024-03-05"},
                                          {"8001", "张三", "", ""}};
    for (const DepositFilter& f : filters) {
        const auto q = depositPaymentsQuery(f);
        ASSERT_TRUE(q.ok());
        EXPECT_FALSE(listed(w.db, q->list, "jylsh").contains("XH1")) << f.fykh.toStdString();
        const QStringList kinds = listed(w.db, q->list, "bz");
        EXPECT_EQ(kinds.count("充值"), kinds.size());
    }
    const auto all = depositPaymentsQuery({"", "", "", ""});
    // With no filter the list holds four deposits in card order, and the paid total is their sum:
    // 999 + 100 + 500 + 650 = 2249.
    EXPECT_EQ(listed(w.db, all->list, "fykh"), QStringList({"8001", "8001", "8002", "8003"}));
    const Totals t = figures(w.db, *all->totals);
    EXPECT_EQ(t.count, 4);
    EXPECT_TRUE(moneyEqual(t.value("sfje"), 999 + 100 + 500 + 650));
}

TEST_F(DepositPayments, TheWindowShowsHowTodaysDepositsWerePaidAndExportsEveryColumn) {
    TFormczmx window(w.services);
    EXPECT_EQ(window.windowTitle(), "充值明细查询");
    auto* model = window.page()->grid()->model();
    EXPECT_EQ(heads(model), QStringList({"操作员", "会员卡号", "姓名", "付款方式", "小计金额", "交费时间",
                                         "现金金额", "储值卡金额", "信用卡金额", "代金卷"}));
    window.page()->button("查询")->click();
    // The default query lists 8001's cash payment and 8002's combined one, whose 250 cash and 250
    // credit card parts show in their own columns. The 600 total is the paid amounts, 100 + 500,
    // not the cash column.
    EXPECT_EQ(columnTexts(model, 1), QStringList({"8001", "8002"}));
    EXPECT_EQ(columnTexts(model, 3), QStringList({"现金", "联合结帐"}));
    EXPECT_EQ(columnTexts(model, 6), QStringList({"100", "250"}));
    EXPECT_EQ(columnTexts(model, 8), QStringList({"0", "250"}));
    EXPECT_EQ(window.page()->totalLabel("sfje")->text(), "合计金额：600");
    screenshot(window, "recharge_detail");

    RecordingWriter writer;
    window.page()->writer = &writer;
    // The queued file name answers the export's save prompt. The export goes through the recording
    // writer, so its titles and rows can be compared with the grid.
    w.prompt.files << QDir(w.home()).filePath("payments");
    window.page()->button("导出Excel")->click();
    EXPECT_EQ(writer.titles, heads(model));
    ASSERT_EQ(writer.rows.size(), 2);
    EXPECT_EQ(writer.rows[1][0], "admin");

    // The first and the last day of a period both count: a payment at 23:59:59 on 2024-03-02.
    window.from()->setText("2024-3-2");
    // Dates typed without leading zeros are accepted. The single day 2024-3-2 as both ends must
    // still take in the payment made at its last second.
    window.to()->setText("2024-3-2");
    window.page()->button("查询")->click();
    EXPECT_EQ(columnTexts(model, 1), QStringList({"8003"}));
    EXPECT_EQ(window.page()->totalLabel("sfje")->text(), "合计金额：650");

    // A name that matches nobody in that period empties the grid, resets the total to 0 rather
    // than keeping 650, and shows the window's no-records prompt.
    window.name()->setText("赵");
    window.page()->button("查询")->click();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(window.page()->totalLabel("sfje")->text(), "合计金额：0");
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的记录！");
}

} // namespace
