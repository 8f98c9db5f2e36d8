/*
 * Drives the consumption statistics window TFormxhtj through its four tabs against a seeded
 * database and fake services. The fixture wires TestWorld's fakes and a FakeModem into Services.
 * It routes every dialog through `answer` and records each dialog's object name in `opened`. Tests
 * press tab buttons and then read the grids, total labels, lines model, takings chart, prompts,
 * reports, export writer and modem. Each tab's filters come from its own fields, and "查询" must run
 * before "报表", "导出Excel" or either SMS action has anything to work on.
 */
#include "core/query_page.h"
#include "statistics/consumption_stats_window.h"
#include "statistics/takings_chart.h"

#include "core/date_picker.h"
#include "core/session.h"
#include "core/settings.h"
#include "sms/sms_dialog.h"
#include "support/stats_support.h"
#include "support/test_world.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace stats_test;

namespace {

// A modem that accepts every phone but those listed in `refused`.
struct FakeModem : SmsDevice {
    SmsConnection connect(const QString&) override { return {true, "FAKE", {}}; }
    bool isConnected() const override { return true; }
    // Records every attempt, refused or not, so tests can check both who was tried and what text
    // went out.
    bool send(const QString& phone, const QString& text) override {
        sent << phone;
        texts << text;
        return !refused.contains(phone);
    }
    QStringList refused;
    QStringList sent;
    QStringList texts;
};

// Five checkouts over two days: 8001 paid 100 cash today and used two prepaid services (no money);
// 8002 paid 50 from the card today and had 20 reversed yesterday; 8003 paid 80 cash yesterday.
// The lines carry phones of their own; the cards' contact phones differ (8002 has none).
struct ConsumptionWindow : ::testing::Test {
    // Declared before `services`, which takes references into it, so it is constructed first.
    TestWorld w;
    FakeModem modem;
    Services services{w.db,  w.session, w.settings, w.clock,   w.prompt,
                      modem, w.reports, w.dialogs,  w.receipts};
    std::unique_ptr<TFormxhtj> window;
    // The default answer rejects any dialog that a test does not script.
    std::function<int(QDialog*)> answer = [](QDialog*) { return int(QDialog::Rejected); };
    QStringList opened;

    // Today on the test clock is 2024-03-05; the window's default dates below show it.
    void SetUp() override {
        card("8001", "张三", "13800000001");
        card("8002", "李四", "");
        card("8003", "王五", "13800000003");
        checkout("XH1", "8001", "张三", "金卡", "现金", 100, 0, "2024-03-05");
        checkout("XH2", "8002", "李四", "银卡", "储值卡", 50, 0, "2024-03-05");
        checkout("XH3", "8001", "张三", "金卡", "次数", 0, 2, "2024-03-05");
        checkout("XH4", "8003", "王五", "金卡", "现金", 80, 0, "2024-03-04");
        checkout("XH5", "8002", "李四", "银卡", "储值卡", -20, 0, "2024-03-04");
        line("XH1", "8001", "张三", "金卡", "面部护理", "mbhl", 100, 1, 100, 0, "小美", "2024-03-05");
        line("XH2", "8002", "李四", "银卡", "洗发水", "xfs", 25, 2, 50, 0, "", "2024-03-05");
        line("XH3", "8001", "张三", "金卡", "面部护理", "mbhl", 100, 2, 0, 2, "小丽", "2024-03-05");
        line("XH4", "8003", "王五", "金卡", "修眉", "xm", 40, 2, 80, 0, "小美", "2024-03-04");
        line("XH5", "8002", "李四", "银卡", "洗发水", "xfs", 20, -1, -20, 0, "", "2024-03-04");
        // These two employees fill the employee boxes. A later test checks the lines tab box holds
        // 2 entries.
        w.db.exec("insert into fy_ygb(ygxm) values('小美')");
        w.db.exec("insert into fy_ygb(ygxm) values('小丽')");
        // The SMS actions check this flag first; the last messaging test clears it to get the
        // device message.
        w.session.smsConnected = true;
        // The window appends strdxgg to each message text and offers strdxnr as the dialog's
        // starting text.
        w.settings.strdxgg = "【店】";
        w.settings.strdxnr = "默认短信";
        window = std::make_unique<TFormxhtj>(services);
        // Set after the window exists, so only dialogs opened by later actions pass through here.
        w.dialogs.answer = [this](QDialog& dialog) {
            opened << dialog.objectName();
            return answer(&dialog);
        };
    }
    // Stores the contact phone lxdh, which may be empty. cphm is the same for every card.
    void card(const char* fykh, const char* fyxm, const char* lxdh) {
        w.db.exec("insert into fy_khkhb(fykh,fyxm,fydj,lxdh,cphm) values(:k,:n,'金卡',:l,'13999999999')",
                  {{":k", fykh}, {":n", fyxm}, {":l", lxdh}});
    }
    // ssje is bound to both ssje and xsje, so the checkout's received and sale amounts match.
    // Hobby 瑜伽 and time 09:30 are fixed.
    void checkout(const char* pzhm, const char* fykh, const char* fyxm, const char* fydj, const char* fkfs,
                  double ssje, double xhcs, const char* drq) {
        w.db.exec(
            "insert into fy_xhhzb(pzhm,fykh,fyxm,fydj,ppxh,fkfs,ssje,xsje,xhcs,drq,sj,czy) values(:p,:k,:n,"
            ":d,'瑜伽',:f,:s,:s,:x,:r,:t,'admin')",
            {{":p", pzhm},
             {":k", fykh},
             {":n", fyxm},
             {":d", fydj},
             {":f", fkfs},
             {":s", ssje},
             {":x", xhcs},
             {":r", QDate::fromString(drq, "yyyy-MM-dd")},
             {":t", QDateTime(QDate::fromString(drq, "yyyy-MM-dd"), QTime(9, 30))}});
    }
    // zzl is 1 and zhdj equals dj, so the discounted price is the list price. cphm is a phone
    // shared by every line and differs from each card's contact phone.
    void line(const char* pzhm, const char* fykh, const char* fyxm, const char* fydj, const char* spmc,
              const char* pyzjh, double dj, double sl, double hjje, double xhcs, const char* ygxm,
              const char* drq) {
        w.db.exec(
            "insert into fy_xhmxb(pzhm,fykh,fyxm,fydj,cphm,ppxh,spmc,pyzjh,dj,zzl,zhdj,sl,hjje,xhcs,ygxm,"
            "czy,drq) values(:p,:k,:n,:d,'13900000000','瑜伽',:s,:y,:dj,1,:dj,:sl,:h,:x,:g,'admin',:r)",
            {{":p", pzhm},
             {":k", fykh},
             {":n", fyxm},
             {":d", fydj},
             {":s", spmc},
             {":y", pyzjh},
             {":dj", dj},
             {":sl", sl},
             {":h", hjje},
             {":x", xhcs},
             {":g", ygxm},
             {":r", QDate::fromString(drq, "yyyy-MM-dd")}});
    }
    // One column of a tab's grid, by its caption.
    static QStringList column(const QueryPage* page, const QString& caption) {
        // Looks the caption up in the grid's header texts.
        const auto* model = page->grid()->model();
        const int c = int(heads(model).indexOf(caption));
        // A missing caption fails the test here and yields an empty list, so the comparison that
        // follows fails too instead of reading a wrong column.
        EXPECT_GE(c, 0) << caption.toStdString();
        return c < 0 ? QStringList() : columnTexts(model, c);
    }
    // The label is looked up by the alias of its total column.
    QString total(const QueryPage* page, const char* alias) const { return page->totalLabel(alias)->text(); }
};

TEST_F(ConsumptionWindow, OpensWithFourTabsTodaysDatesAndEmptyBoxes) {
    EXPECT_EQ(window->objectName(), "TFormxhtj");
    EXPECT_EQ(window->windowTitle(), "消费统计");
    QStringList tabs;
    for (int i = 0; i < window->tabs()->count(); ++i)
        tabs << window->tabs()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"会员消费汇总", "会员消费明细", "会员消费排行", "员工服务统计"}));
    for (const DateField* d :
         {window->summary().from, window->summary().to, window->lines().from, window->ranking().to})
        EXPECT_EQ(d->text(), "2024-03-05");
    EXPECT_EQ(window->employees().from->text(), "2024-03-05");
    // The level boxes offer the levels by name, start empty and take typed text.
    QComboBox* level = window->ranking().level;
    EXPECT_TRUE(level->currentText().isEmpty());
    EXPECT_TRUE(level->isEditable());
    QStringList levels;
    for (int i = 0; i < level->count(); ++i)
        levels << level->itemText(i);
    // The level items must match fy_zzszb's jbmc values in jbmc order.
    EXPECT_EQ(levels, listed(w.db, ListStatement{"jbmc", "fy_zzszb", Conditions(), {}, {"jbmc"}}, "jbmc"));
    EXPECT_EQ(window->lines().employee->count(), 2);
    EXPECT_TRUE(window->ranking().byAmount->isChecked());
    EXPECT_EQ(heads(window->employees().page->grid()->model()),
              QStringList({"员工姓名", "总服务金额", "总服务次数"}));
}

TEST_F(ConsumptionWindow, SummaryListsTodaysCheckoutsWithTheirLinesTotalsAndTakings) {
    const TFormxhtj::SummaryTab& tab = window->summary();
    EXPECT_EQ(heads(tab.page->grid()->model()),
              QStringList({"序号",       "会员卡号",       "会员姓名",   "手机号",         "优惠方式",
                           "爱好",       "会员等级",       "消费日期",   "付款方式",       "总消费金额",
                           "现金收款",   "会员消费前余额", "会员卡消费", "会员消费后余额", "信用卡消费",
                           "代金卷消费", "消费次数",       "所得积分",   "操作员",         "备注说明"}));
    EXPECT_EQ(heads(tab.linesModel),
              QStringList({"序号", "商品名称", "销售单价", "折扣", "数量", "折后单价", "消费金额"}));
    // Today's checkouts are XH1, XH3 and XH2. The money is 100+0+50=150 and the count uses come
    // only from XH3's 2.
    tab.page->button("查询")->click();
    EXPECT_EQ(column(tab.page, "会员卡号"), QStringList({"8001", "8001", "8002"}));
    EXPECT_EQ(column(tab.page, "序号"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(tab.page, "付款方式"), QStringList({"现金", "次数", "储值卡"}));
    EXPECT_EQ(total(tab.page, "xhcs"), "消费次数合计：2");
    EXPECT_EQ(total(tab.page, "ssje"), "消费金额合计：150");
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    // The first checkout's lines show at once; choosing another row shows its lines.
    EXPECT_EQ(columnTexts(tab.linesModel, 1), QStringList({"面部护理"}));
    // Row 2 is XH2, whose one line sold 2 of 洗发水.
    tab.page->grid()->selectRow(2);
    EXPECT_EQ(columnTexts(tab.linesModel, 1), QStringList({"洗发水"}));
    EXPECT_EQ(columnTexts(tab.linesModel, 4), QStringList({"2"}));
    // The chart: today's money by payment mode; the count uses took none.
    EXPECT_EQ(tab.chart->days(), QStringList({"03-05"}));
    // 次数 is absent because XH3 took no money.
    EXPECT_EQ(tab.chart->modes(), QStringList({"储值卡", "现金"}));
    screenshot(*window, "consumption_summary", {1400, 760});

    // Every filter narrows both the list and the figures; the reversal counts negatively.
    tab.from->setText("2024-03-04");
    // From 03-04 with level 银卡, only XH2 (50) and XH5 (−20) remain, giving 30.
    tab.level->setCurrentText("银卡");
    tab.page->button("查询")->click();
    EXPECT_EQ(column(tab.page, "会员卡号"), QStringList({"8002", "8002"}));
    EXPECT_EQ(total(tab.page, "ssje"), "消费金额合计：30");
    EXPECT_EQ(tab.chart->days(), QStringList({"03-04", "03-05"}));
    double reversed = 0;
    // Sums the window's takings for 03-04, which here is only the reversal.
    for (const DailyTakings& t : window->takings())
        if (t.day == QDate(2024, 3, 4)) reversed += t.amount;
    EXPECT_DOUBLE_EQ(reversed, -20);
    tab.level->setCurrentText("");
    // The card and hobby filters together leave XH4, whose one line is 修眉.
    tab.card->setText("8003");
    tab.hobby->setText("瑜伽");
    tab.page->button("查询")->click();
    EXPECT_EQ(column(tab.page, "会员卡号"), QStringList({"8003"}));
    EXPECT_EQ(columnTexts(tab.linesModel, 1), QStringList({"修眉"}));

    // An empty result says so and leaves no figure, line or bar of the query before.
    tab.hobby->setText("游泳");
    tab.page->button("查询")->click();
    EXPECT_EQ(tab.page->model()->rowCount(), 0);
    EXPECT_EQ(total(tab.page, "xhcs"), "消费次数合计：0");
    EXPECT_EQ(total(tab.page, "ssje"), "消费金额合计：0");
    EXPECT_EQ(tab.linesModel->rowCount(), 0);
    EXPECT_TRUE(tab.chart->days().isEmpty());
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");

    // A date that is no date is refused before anything runs.
    tab.hobby->clear();
    // 2024-02-30 has the right form but is not a calendar date.
    tab.to->setText("2024-02-30");
    w.prompt.clear();
    tab.page->button("查询")->click();
    EXPECT_EQ(w.prompt.last(), "2024-02-30不是有效的日期！");
}

TEST_F(ConsumptionWindow, SummaryReportPrintsTheListItsSumsAndTheTakingsPerDay) {
    const TFormxhtj::SummaryTab& tab = window->summary();
    // Pressing 报表 before any query produces no report.
    tab.page->button("报表")->click(); // nothing queried: no report
    EXPECT_TRUE(w.reports.shown.isEmpty());
    tab.from->setText("2024-03-04");
    tab.page->button("查询")->click();
    tab.page->button("报表")->click();
    ASSERT_EQ(w.reports.shown.size(), 1);
    const QStringList texts = w.reports.texts(0);
    EXPECT_EQ(texts.first(), "会员消费汇总报表");
    // Over both days, 100+50+80−20 = 210. The per-day sums are 150 on 03-05 and 60 on 03-04, and
    // −20 is the card takings of 03-04.
    for (const char* text :
         {"合计栏：", "210.00", "150.00", "每日营业金额（按付款方式）", "2024-03-04", "-20.00", "60.00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // Renders the report's first page only when this variable names a directory.
    const QString shots = qEnvironmentVariable("MULAN_SCREENSHOTS");
    if (!shots.isEmpty())
        renderReportPage(w.reports.shown[0].document, 0, 100)
            .save(QDir(shots).filePath("consumption_report.png"));
}

TEST_F(ConsumptionWindow, LinesTabFiltersByGoodsEmployeeAndDates) {
    const TFormxhtj::LinesTab& tab = window->lines();
    window->tabs()->setCurrentIndex(1);
    EXPECT_EQ(
        heads(tab.page->grid()->model()),
        QStringList({"序号", "消费日期", "会员卡号", "会员姓名", "手机号", "优惠方式", "商品名称", "单价",
                     "折扣", "消费数量", "折后单价", "消费金额", "消费次数", "服务员工", "操作员"}));
    // Each case sets goods, from date and employee, leaves the to date at today, and lists the
    // expected cards and total-label texts.
    struct Case {
        const char* name;
        const char* goods;
        const char* from;
        const char* employee;
        QStringList cards;
        const char* amount;
        const char* count;
    };
    // 小美 served XH1 (100) and XH4 (80), giving 180. The xf prefix keeps XH2 and XH5, giving
    // 50−20=30. With zz nothing matches over all dates.
    const QList<Case> cases = {
        {"today", "", "2024-03-05", "", {"8001", "8001", "8002"}, "总消费金额：150", "总消费次数：2"},
        {"one employee over two days",
         "",
         "2024-03-04",
         "小美",
         {"8001", "8003"},
         "总消费金额：180",
         "总消费次数：0"},
        {"pinyin prefix", "xf", "2024-03-04", "", {"8002", "8002"}, "总消费金额：30", "总消费次数：0"},
        {"nothing", "zz", "", "", {}, "总消费金额：0", "总消费次数：0"},
    };
    for (const Case& c : cases) {
        tab.goods->setText(c.goods);
        tab.from->setText(c.from);
        tab.employee->setCurrentText(c.employee);
        w.prompt.clear();
        tab.page->button("查询")->click();
        EXPECT_EQ(column(tab.page, "会员卡号"), c.cards) << c.name;
        EXPECT_EQ(total(tab.page, "hjje"), c.amount) << c.name;
        EXPECT_EQ(total(tab.page, "xhcs"), c.count) << c.name;
        // The empty-result prompt appears exactly when no card is listed.
        EXPECT_EQ(w.prompt.saw("没有您需要查询的数据！"), c.cards.isEmpty()) << c.name;
        if (c.cards.size() == 3) screenshot(*window, "consumption_lines", {1400, 500});
    }
}

TEST_F(ConsumptionWindow, RankingOrdersByTheChoiceAndAnEmptyRankingLeavesNothing) {
    const TFormxhtj::RankingTab& tab = window->ranking();
    EXPECT_EQ(heads(tab.page->grid()->model()),
              QStringList({"序号", "会员卡号", "会员姓名", "手机号", "优惠方式", "会员等级", "消费数量",
                           "消费金额", "消费次数"}));
    // From 03-04, the cards are 8001 (amount 100, quantity 1+2=3, 2 uses), 8003 (80, 2, none) and
    // 8002 (50−20=30, 2−1=1, none).
    tab.from->setText("2024-03-04");
    struct Case {
        QRadioButton* choice;
        QStringList cards;
    };
    for (const Case& c :
         {Case{tab.byAmount, {"8001", "8003", "8002"}}, Case{tab.byCount, {"8001", "8002", "8003"}},
          Case{tab.byQuantity, {"8001", "8003", "8002"}}}) {
        c.choice->setChecked(true);
        tab.page->button("查询")->click();
        EXPECT_EQ(column(tab.page, "会员卡号"), c.cards) << c.choice->text().toStdString();
    }
    // Quantity is the last order chosen, so both columns are read in the order 8001, 8003, 8002.
    EXPECT_EQ(column(tab.page, "消费数量"), QStringList({"3", "2", "1"}));
    EXPECT_EQ(column(tab.page, "消费金额"), QStringList({"100", "80", "30"}));

    // A typed level ranks the members whose level begins with it.
    tab.level->setCurrentText("银");
    tab.page->button("查询")->click();
    // Only 8002's lines carry 银卡.
    EXPECT_EQ(column(tab.page, "会员卡号"), QStringList({"8002"}));
    tab.level->setCurrentText("钻");
    tab.page->button("查询")->click();
    EXPECT_EQ(tab.page->model()->rowCount(), 0);
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");
    // With nothing ranked the messages do nothing.
    w.prompt.clear();
    // With no rows ranked, neither action opens a dialog or prompts.
    window->sendBatchSms();
    window->sendSingleSms();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(w.prompt.shown.isEmpty());
}

TEST_F(ConsumptionWindow, EmployeeTotalsLeaveOutLinesWithoutAnEmployee) {
    const TFormxhtj::EmployeeTab& tab = window->employees();
    tab.from->setText("2024-03-04");
    tab.page->button("查询")->click();
    // Lines without an employee (XH2, XH5) are left out. 小丽's 2 comes from the count use in XH3
    // and 小美's 180 from XH1 plus XH4.
    EXPECT_EQ(column(tab.page, "员工姓名"), QStringList({"小丽", "小美"}));
    EXPECT_EQ(column(tab.page, "总服务金额"), QStringList({"0", "180"}));
    EXPECT_EQ(column(tab.page, "总服务次数"), QStringList({"2", "0"}));
    window->tabs()->setCurrentIndex(3);
    screenshot(*window, "consumption_employees", {1100, 400});
    tab.employee->setCurrentText("小美");
    tab.page->button("查询")->click();
    EXPECT_EQ(column(tab.page, "员工姓名"), QStringList({"小美"}));
    // No message for an empty result here.
    tab.employee->setCurrentText("无人");
    tab.page->button("查询")->click();
    EXPECT_EQ(tab.page->model()->rowCount(), 0);
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    // A date in a different format is refused with the same message as an impossible date.
    tab.from->setText("3月4日");
    tab.page->button("查询")->click();
    EXPECT_EQ(w.prompt.last(), "3月4日不是有效的日期！");
}

TEST_F(ConsumptionWindow, RankingMessagesGoToTheCardsContactPhones) {
    const TFormxhtj::RankingTab& tab = window->ranking();
    window->tabs()->setCurrentIndex(2);
    tab.from->setText("2024-03-04");
    // The default order is by amount: 100, 80, 30.
    tab.page->button("查询")->click(); // 8001, 8003, 8002
    modem.refused << "13800000003";

    answer = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormdxts*>(d);
        // The batch dialog shows its count group and starts from the settings text.
        EXPECT_TRUE(dialog->countGroup()->isVisibleTo(dialog));
        EXPECT_EQ(dialog->text(), "默认短信");
        dialog->setText("周末优惠");
        dialog->allChoice()->setChecked(true);
        return int(QDialog::Accepted);
    };
    // Selecting the last row must not limit the batch; with the all choice every ranked row is
    // tried.
    tab.page->grid()->selectRow(2);
    QTest::mouseClick(tab.page->button("批量发短信"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"TFormdxts"}));
    // 8002 has no contact phone: skipped. The lines' own phone is never used.
    EXPECT_EQ(modem.sent, QStringList({"13800000001", "13800000003"}));
    // Each text is the dialog text followed by the settings suffix.
    EXPECT_EQ(modem.texts, QStringList({"周末优惠【店】", "周末优惠【店】"}));
    EXPECT_TRUE(tab.failurePanel->isVisibleTo(window.get()));
    // Each failure line is card;name;phone for a refused send.
    EXPECT_EQ(tab.failures->toPlainText(), "以下客户短息没有发送成功：\n8003;王五;13800000003");
    EXPECT_EQ(w.prompt.last(), "发送完成！");
    EXPECT_TRUE(tab.progress->text().isEmpty());
    // After the batch, the current row returns to the first row.
    EXPECT_EQ(tab.page->grid()->currentIndex().row(), 0);
    screenshot(*window, "consumption_ranking", {1400, 600});

    // "选择前" 1: the first row only.
    modem.sent.clear();
    answer = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormdxts*>(d);
        dialog->setText("周末优惠");
        // A count of 1 limits the batch to the first ranked row.
        dialog->countEdit()->setText("1");
        return int(QDialog::Accepted);
    };
    window->sendBatchSms();
    EXPECT_EQ(modem.sent, QStringList({"13800000001"}));
    // The failure list is rebuilt per batch, so 8003's earlier failure is gone.
    EXPECT_EQ(tab.failures->toPlainText(), "以下客户短息没有发送成功：");
    tab.failurePanel->findChild<QPushButton*>("隐藏")->click();
    EXPECT_FALSE(tab.failurePanel->isVisibleTo(window.get()));

    // One member: the current row, its card's phone in the dialog's line.
    modem.sent.clear();
    QString label;
    // Captures the recipient line so it can be checked after the dialog closes.
    answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<TFormdxts*>(d);
        label = dialog->recipientLabel()->text();
        dialog->setText("生日快乐");
        return int(QDialog::Accepted);
    };
    tab.page->grid()->selectRow(0);
    tab.page->button("单个发短信")->click();
    EXPECT_EQ(label, "要发送给:13800000001;张三");
    EXPECT_EQ(modem.sent, QStringList({"13800000001"}));
    EXPECT_EQ(w.prompt.last(), "发送成功！");

    // A member without a contact phone gets nothing and nothing is said.
    modem.sent.clear();
    w.prompt.clear();
    tab.page->grid()->selectRow(2);
    window->sendSingleSms();
    // The dialog still opens for 8002 and shows an empty phone before its name. Without a phone,
    // no send happens and no prompt follows.
    EXPECT_EQ(label, "要发送给:;李四");
    EXPECT_TRUE(modem.sent.isEmpty());
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    // Without the device: the message, no dialog.
    w.session.smsConnected = false;
    opened.clear();
    window->sendSingleSms();
    window->sendBatchSms();
    EXPECT_EQ(w.prompt.texts(), QStringList(2, "发短信设备没有正确连接，请先检查设备,退出软件再进入！"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConsumptionWindow, ADatabaseErrorIsShownAsAnErrorNeverAsNoData) {
    const TFormxhtj::LinesTab& tab = window->lines();
    // Over today the lines total is 100+50+0=150.
    tab.page->button("查询")->click();
    ASSERT_EQ(total(tab.page, "hjje"), "总消费金额：150");
    // Dropping the line table makes every later line query fail.
    w.db.exec("drop table fy_xhmxb");
    w.prompt.clear();
    tab.page->button("查询")->click();
    ASSERT_FALSE(w.prompt.shown.isEmpty());
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
    EXPECT_FALSE(w.prompt.saw("没有您需要查询的数据！"));
    // The failed query also resets the total label.
    EXPECT_EQ(total(tab.page, "hjje"), "总消费金额：0");

    // The checkouts still list; their lines cannot be read, which is said.
    w.prompt.clear();
    window->summary().page->button("查询")->click();
    // The checkout table is intact, so the three checkouts of today still list.
    EXPECT_EQ(window->summary().page->model()->rowCount(), 3);
    ASSERT_FALSE(w.prompt.shown.isEmpty());
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
}

TEST_F(ConsumptionWindow, ExportsWriteTheListFromTheStatement) {
    RecordingWriter writer;
    const TFormxhtj::LinesTab& tab = window->lines();
    tab.page->writer = &writer;
    // Exporting before any query writes nothing and prompts nothing.
    tab.page->button("导出Excel")->click(); // nothing queried: nothing written
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    tab.page->button("查询")->click();
    // Queues the file name that the prompt fake returns when the export asks for a path.
    w.prompt.files << QDir(w.home()).filePath("lines");
    tab.page->button("导出Excel")->click();
    // The export starts at 消费日期, not at the grid's 序号, so the columns come from the statement
    // rather than the grid.
    EXPECT_EQ(writer.titles.first(), "消费日期");
    ASSERT_EQ(writer.rows.size(), 3);
    EXPECT_EQ(writer.rows[0].mid(0, 3), QVariantList({"2024-03-05", "8001", "张三"}));

    RecordingWriter staff;
    const TFormxhtj::EmployeeTab& employees = window->employees();
    employees.page->writer = &staff;
    employees.page->button("查询")->click();
    w.prompt.files << QDir(w.home()).filePath("staff");
    employees.page->button("导出Excel")->click();
    EXPECT_EQ(staff.titles, QStringList({"员工姓名", "总服务金额", "总服务次数"}));
    // Only today counts here: 小美 has just XH1's 100, and 小丽 has the 2 uses of XH3. The values are
    // written as text.
    EXPECT_EQ(staff.rows, QList<QVariantList>({{"小丽", "0", "2"}, {"小美", "100", "0"}}));
}

} // namespace
