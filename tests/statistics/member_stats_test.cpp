/*
 * Tests the member statistics over fy_khkhb. memberStatsQuery is checked with its six filter
 * fields, and the TFormfyqktj window with its scheme list, query page and landscape report. The
 * walk-in card 0000 belongs to the test world and joined on today. It shows up whenever its prefix
 * and dates allow, and adds zero to every sum. The report totals only the rows of the last query,
 * and nothing is previewed before a query or after an empty one.
 */
#include "core/query_page.h"
#include "statistics/member_stats_ops.h"
#include "statistics/member_stats_window.h"

#include "core/date_picker.h"
#include "core/money.h"
#include "support/stats_support.h"
#include "support/test_world.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace stats_test;

namespace {

// The walk-in card "0000" (joined today) and four members.
struct MemberStats : ::testing::Test {
    TestWorld w;
    // Adds a 存款优惠 scheme, which becomes the scheme combo's third entry.
    void SetUp() override {
        w.db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,ljxhje,zhje,yhsm) "
                  "values('充值送两成','存款优惠',1.2,0,0,'')");
        add("8001", "张三", "2024-03-05", "充值送两成", "瑜伽", 10, 200.5, 1200, 2);
        add("0012", "赵一", "2024-03-05", "无优惠", "旅游", 3, 0, 300.25, 0);
        add("8002", "张小", "2024-02-01", "充值送两成", "瑜伽", 1, 99, 50, 5);
        // A card number with a real underscore, to show that a typed "8_" is not a wildcard.
        add("8_01", "李四", "2024-03-05", "无优惠", "", 0, 10, 0, 1);
    }
    // Stores a member with fixed level, password, phone, telephone and birthday values. The stored
    // password is what the list must never carry.
    void add(const char* fykh, const char* fyxm, const char* drq, const char* yhfs, const char* ppxh,
             double fyjf, double ljxhje, double kxhje, double ycs) {
        w.db.exec(
            "insert into fy_khkhb(fykh,fyxm,fymm,fydj,yhfs,fyjf,ljxhje,kxhje,ycs,ppxh,drq,cphm,lxdh,csrq) "
            "values(:k,:n,'secret','金卡',:y,:j,:l,:b,:c,:p,:d,'1380000','0571-1','03-09')",
            {{":k", fykh},
             {":n", fyxm},
             {":y", yhfs},
             {":j", fyjf},
             {":l", ljxhje},
             {":b", kxhje},
             {":c", ycs},
             {":p", ppxh},
             {":d", drq}});
    }
};

TEST_F(MemberStats, EachFilterNarrowsTheCardsAndTheSumsFollowTheList) {
    // Filter fields run card prefix, name prefix, from, to, scheme, hobby, as the cases below use
    // them.
    struct Case {
        const char* name;
        MemberStatsFilter filter;
        QStringList cards;
        double points, consumed, balance, uses;
    };
    // For the "joined today" case the sums are: points 0 + 3 + 10 + 0 = 13, consumed 0 + 0 + 200.5
    // + 10 = 210.5, balance 0 + 300.25 + 1200 + 0 = 1500.25 and uses 0 + 0 + 2 + 1 = 3.
    const QList<Case> cases = {
        {"joined today",
         {"", "", "2024-03-05", "2024-03-05", "", ""},
         {"0000", "0012", "8001", "8_01"},
         13,
         210.5,
         1500.25,
         3},
        {"no dates: every card of the prefix, walk-in included",
         {"00", "", "", "", "", ""},
         {"0000", "0012"},
         3,
         0,
         300.25,
         0},
        {"name prefix", {"", "张", "", "", "", ""}, {"8001", "8002"}, 11, 299.5, 1250, 7},
        {"scheme and hobby exact",
         {"", "", "", "", "充值送两成", "瑜伽"},
         {"8001", "8002"},
         11,
         299.5,
         1250,
         7},
        {"hobby is not a prefix", {"", "", "", "", "", "瑜"}, {}, 0, 0, 0, 0},
        {"typed underscore matches itself", {"8_", "", "", "", "", ""}, {"8_01"}, 0, 10, 0, 1},
        {"short typed dates", {"", "", "2024-2-1", "2024-3-4", "", ""}, {"8002"}, 1, 99, 50, 5},
    };
    for (const Case& k : cases) {
        const auto q = memberStatsQuery(k.filter);
        ASSERT_TRUE(q.ok()) << k.name;
        EXPECT_EQ(listed(w.db, q->list, "fykh"), k.cards) << k.name;
        const Totals t = figures(w.db, *q->totals);
        // The count must equal the number of listed cards, so the totals cover exactly the rows
        // that are listed.
        EXPECT_EQ(t.count, k.cards.size()) << k.name;
        EXPECT_TRUE(moneyEqual(t.value("fyjf"), k.points)) << k.name;
        EXPECT_TRUE(moneyEqual(t.value("ljxhje"), k.consumed)) << k.name;
        EXPECT_TRUE(moneyEqual(t.value("kxhje"), k.balance)) << k.name;
        EXPECT_TRUE(moneyEqual(t.value("ycs"), k.uses)) << k.name;
    }
    // from is a valid short date and to is not. The refusal names the to field and quotes its
    // text.
    const auto bad = memberStatsQuery({"", "", "2024-3-5", "3/5", "", ""});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.field(), "to");
    EXPECT_EQ(bad.message(), "3/5不是有效的日期！");
}

TEST_F(MemberStats, TheWindowListsTodaysMembersAndItsReportSumsTheListedRows) {
    TFormfyqktj window(w.services);
    EXPECT_EQ(window.windowTitle(), "会员情况统计");
    EXPECT_EQ(window.from()->text(), "2024-03-05");
    EXPECT_EQ(window.to()->text(), "2024-03-05");
    // The combo has a blank first entry and the scheme added in SetUp last.
    ASSERT_EQ(window.scheme()->count(), 3);
    EXPECT_EQ(window.scheme()->itemText(0), "");
    EXPECT_EQ(window.scheme()->itemText(2), "充值送两成");
    auto* model = window.page()->grid()->model();
    EXPECT_EQ(heads(model),
              QStringList({"序号", "会员卡号", "会员姓名", "手机号码", "优惠方式", "会员等级", "会员积分",
                           "累计消费金额", "卡内余额", "余次数", "联系地址", "其它信息", "联系电话",
                           "个人爱好", "生日", "单位职业", "邮箱", "备注"}));

    window.page()->button("报表")->click(); // nothing queried: nothing to preview
    EXPECT_TRUE(w.reports.shown.isEmpty());
    window.page()->button("查询")->click();
    EXPECT_EQ(columnTexts(model, 1), QStringList({"0000", "0012", "8001", "8_01"}));
    // Balances print in shortest form: 0, 300.25, 1200, 0.
    EXPECT_EQ(columnTexts(model, 8), QStringList({"0", "300.25", "1200", "0"}));
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    // The stored password never reaches the list.
    EXPECT_FALSE(window.page()->model()->rowAt(0).contains("fymm"));
    screenshot(window, "member_stats");

    // The report totals the four rows just listed, with two decimals: 13.00, 210.50, 1500.25 and
    // 3.00.
    window.page()->button("报表")->click();
    ASSERT_EQ(w.reports.shown.size(), 1);
    const ReportDocument& doc = w.reports.shown[0].document;
    EXPECT_EQ(doc.orientation, QPageLayout::Landscape);
    const QStringList texts = w.reports.texts(0);
    EXPECT_EQ(texts.first(), "会员卡统计报表");
    for (const char* head : {"会员卡号", "登记日期", "会员卡等级", "累计消费", "余次数", "生日"})
        EXPECT_TRUE(texts.contains(head)) << head;
    const int sum = texts.indexOf("合计栏：");
    ASSERT_GE(sum, 0);
    EXPECT_EQ(texts.mid(sum + 1, 4), QStringList({"13.00", "210.50", "1500.25", "3.00"}));
    EXPECT_TRUE(texts.contains("2024-03-05"));
    EXPECT_EQ(texts.last(), "当前页数：1");

    // A name nobody has: the message, and no rows left from the last query.
    window.name()->setText("钱");
    window.page()->button("查询")->click();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");
    // After an empty query the report button previews nothing, so still only one report has been
    // shown.
    window.page()->button("报表")->click();
    EXPECT_EQ(w.reports.shown.size(), 1);
}

} // namespace
