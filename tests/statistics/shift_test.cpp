/*
 * Checks the shift and comprehensive statistics. shiftFigures, shiftLines, shiftPeriod and
 * dailyTakings are compared with sums taken directly from fy_sffsb. The TFormzhtj window is driven
 * through its deposits and takings tabs, its printing, and its opening from the main window's
 * menu. The ShiftDay fixture writes payments through insertPaymentRecord and adds a refund and
 * deposits by SQL, so every test reads the same day, 2024-03-05, with payments just inside and
 * just outside it. The window tests run in order, and each query replaces the figures that the
 * next assertion reads.
 */
#include "core/query_page.h"
#include "statistics/comprehensive_window.h"
#include "statistics/shift_ops.h"
#include "statistics/statistics_install.h"
#include "statistics/takings_chart.h"

#include "core/date_picker.h"
#include "core/main_window.h"
#include "payment/payment.h"
#include "support/test_world.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// One day of takings with every kind of payment, two operators, and payments in the first and the
// last second of the day and just outside it.
struct ShiftDay : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        // Payments at 00:00:00 and 23:59:59 lie inside the day. 8005's payments one second before
        // and one second after it lie outside.
        pay("8001", "消费", "admin", "2024-03-05 00:00:00", cash(100));
        pay("8001", "消费", "admin", "2024-03-05 12:00:00", only(PaymentMode::StoredValue, 50));
        pay("8002", "充值", "admin", "2024-03-05 09:00:00", cash(200));
        // A combined payment of 50 is split into 30 cash and 20 stored value, and the two parts
        // show up separately, as combinedCash 30 and 20 of card consumption.
        Payment combined = only(PaymentMode::Combined, 50);
        combined.cashPart = 30;
        combined.storedPart = 20;
        pay("8002", "消费", "u2", "2024-03-05 23:59:59", combined);
        pay("0000", "消费", "u2", "2024-03-05 15:00:00", cash(40)); // walk-in sale
        // A checkout and its reversal, a second, negative consumption.
        pay("8003", "消费", "admin", "2024-03-05 10:00:00", cash(25));
        // The reversal is a negative cash payment, so the pair nets to 0 in cash consumption.
        pay("8003", "消费", "admin", "2024-03-05 10:30:00", cash(-25));
        Payment wechat = only(PaymentMode::WechatAlipay, 60);
        // WechatAlipay payments are told apart by method: the 60 paid by WeChat counts as
        // wechatDeposit, and the 70 paid by Alipay as alipayConsumption.
        wechat.method = "微信";
        pay("8004", "充值", "admin", "2024-03-05 11:00:00", wechat);
        Payment alipay = only(PaymentMode::WechatAlipay, 70);
        alipay.method = "支付宝";
        pay("8004", "消费", "admin", "2024-03-05 11:30:00", alipay);
        pay("8005", "消费", "admin", "2024-03-04 23:59:59", cash(1000));
        pay("8005", "消费", "admin", "2024-03-06 00:00:00", cash(2000));
        // A card returned at 23:00: refunds count by day.
        w.db.exec(
            "insert into fy_tkb(fykh,fyxm,tkje,tkrq,czy) values('8009','赵六',80,'2024-03-05','admin')");
        // These deposits go into fy_czb by SQL, apart from the payments above, and only the
        // deposits tab reads them. CZ3, dated 2024-03-04, lies outside the day.
        w.db.exec("insert into fy_czb(jylsh,fykh,fyxm,jfrq,jfsj,ckje,kxhje,czy,ckbz) values"
                  "('CZ1','8002','李四','2024-03-05','2024-03-05 09:00:00',200,240,'admin','储值卡充值'),"
                  "('CZ2','8004','钱七','2024-03-05','2024-03-05 11:00:00',60,60,'admin','储值卡充值'),"
                  "('CZ3','8001','张三','2024-03-04','2024-03-04 18:00:00',500,500,'u2','办卡充值')");
    }
    // Builds a payment of one mode with only the amount due set.
    static Payment only(PaymentMode mode, double due) {
        Payment p;
        p.mode = mode;
        p.due = due;
        return p;
    }
    static Payment cash(double due) { return only(PaymentMode::Cash, due); }
    // Inserts a payment for a card, a kind (消费 or 充值), an operator and a time parsed as yyyy-MM-dd
    // HH:mm:ss, always under the name 某人.
    void pay(const char* fykh, const char* bz, const char* czy, const char* sj, const Payment& p) {
        insertPaymentRecord(
            w.db, {"XH", fykh, "某人", czy, QDateTime::fromString(sj, "yyyy-MM-dd HH:mm:ss"), bz}, p);
    }
    // The end date 2024-3-5, without leading zeros, must read as the same day as the start. toTime
    // lets a test end the period early.
    static ShiftFilter day(const QString& czy = {}, const QString& toTime = "23:59:59") {
        return {"2024-03-05", "0:00:00", "2024-3-5", toTime, czy};
    }
};

TEST_F(ShiftDay, EveryPaymentOfTheDayIsCountedAndTheLinesAddUpToTheTotal) {
    const auto f = shiftFigures(w.db, day());
    ASSERT_TRUE(f.ok()) << f.message().toStdString();
    // Cash consumption is 100 + 40 (walk-in) + 25 - 25 (reversal) = 140. The 1000 and 2000 just
    // outside the day are left out.
    EXPECT_DOUBLE_EQ(f->cashConsumption, 100 + 40 + 25 - 25);
    EXPECT_DOUBLE_EQ(f->cashDeposit, 200);
    EXPECT_DOUBLE_EQ(f->wechatDeposit, 60);
    EXPECT_DOUBLE_EQ(f->wechatConsumption, 0);
    EXPECT_DOUBLE_EQ(f->alipayConsumption, 70);
    EXPECT_DOUBLE_EQ(f->cardConsumption, 50 + 20);
    EXPECT_DOUBLE_EQ(f->cardDeposit, 0);
    EXPECT_DOUBLE_EQ(f->combinedCash, 30);
    // 570 = 100 + 50 + 200 + 50 + 40 + 25 - 25 + 60 + 70. The 80 refund is not part of it.
    EXPECT_DOUBLE_EQ(f->total, 570);
    // Cash received adds cash consumption, the cash deposit and the combined payment's cash part:
    // 140 + 200 + 30 = 370. Refunds are not subtracted.
    EXPECT_DOUBLE_EQ(f->cashReceived, 140 + 200 + 30);
    EXPECT_DOUBLE_EQ(f->refunds, 80);
    // Nine payments fall within the day, the reversal included.
    EXPECT_EQ(f->payments, 9);
    EXPECT_EQ(f->operatorText, "全部");
    EXPECT_EQ(f->periodText, "2024-03-05 0:00:00到2024-03-05 23:59:59");
    double lines = 0;
    // shiftLines also carries the total, cash received and refunds. The remaining lines are the
    // parts that must add up to 570.
    for (const auto& [caption, value] : shiftLines(f.value()))
        if (caption != "总营业金额：" && caption != "实收现金：" && caption != "退卡金额：") lines += value;
    EXPECT_DOUBLE_EQ(lines, f->total);
}

TEST_F(ShiftDay, AnOperatorLimitsEveryFigureAndRefundsCountByDay) {
    // u2 took the 40 walk-in sale and the 50 combined payment, so the total is 90. The 20 card
    // figure is the stored part. The refund is admin's, so u2's refunds are 0.
    const auto u2 = shiftFigures(w.db, day("u2"));
    ASSERT_TRUE(u2.ok());
    EXPECT_DOUBLE_EQ(u2->cashConsumption, 40);
    EXPECT_DOUBLE_EQ(u2->cardConsumption, 20);
    EXPECT_DOUBLE_EQ(u2->combinedCash, 30);
    EXPECT_DOUBLE_EQ(u2->total, 90);
    EXPECT_DOUBLE_EQ(u2->refunds, 0);
    EXPECT_EQ(u2->operatorText, "u2");
    // Ending at 12:00:00 keeps admin's stored-value payment made at exactly that second, so the
    // end is inclusive: 480 in all.
    const auto admin = shiftFigures(w.db, day("admin", "12:00:00"));
    ASSERT_TRUE(admin.ok());
    EXPECT_DOUBLE_EQ(admin->total, 100 + 50 + 200 + 25 - 25 + 60 + 70);
    EXPECT_DOUBLE_EQ(admin->refunds, 80); // returned at any hour of the last day
    EXPECT_TRUE(admin->operatorText.startsWith("admin"));
}

// Whole days are read from the totals per day, the hours around them from the payments: whatever
// the period's edges, the figures and the chart are those of the payments themselves.
TEST_F(ShiftDay, APeriodOfWholeDaysAndHoursAddsUpLikeThePaymentsThemselves) {
    const ShiftFilter periods[] = {
        {"2024-03-04", "12:00:00", "2024-03-06", "0:00:00", {}},  // hours, a whole day, one second
        {"2024-03-04", "23:59:59", "2024-03-05", "23:59:58", {}}, // no whole day
        {"2024-03-04", "0:00:00", "2024-03-06", "23:59:59", {}},  // whole days only
        {"2024-03-05", "10:15:00", "2024-03-05", "10:15:00", {}}, // one second, nothing paid
        {"2024-03-04", "8:00:00", "2024-03-06", "8:00:00", "u2"},
    };
    for (const ShiftFilter& f : periods) {
        const auto period = shiftPeriod(f).value();
        SCOPED_TRACE(
            (f.fromDate + " " + f.fromTime + " - " + f.toDate + " " + f.toTime + " " + f.czy).toStdString());
        // The period's last second is inclusive, so the direct sums use sj < end + 1 second. The
        // operator condition is added only when one is chosen.
        const QString where = "sj >= :a and sj < :b" + QString(f.czy.isEmpty() ? "" : " and czy = :c");
        Params params{{":a", period.from}, {":b", period.to.addSecs(1)}};
        if (!f.czy.isEmpty()) params.insert(":c", f.czy);
        const auto figures = shiftFigures(w.db, f);
        ASSERT_TRUE(figures.ok()) << figures.message().toStdString();
        // Total, count and cash consumption must equal sums over fy_sffsb itself, however the
        // statistics split the period into whole days and hours.
        EXPECT_DOUBLE_EQ(
            figures->total,
            w.db.scalar("select coalesce(sum(sfje), 0) from fy_sffsb where " + where, params).toDouble());
        EXPECT_EQ(figures->payments,
                  w.db.scalar("select count(*) from fy_sffsb where " + where, params).toInt());
        EXPECT_DOUBLE_EQ(
            figures->cashConsumption,
            w.db.scalar("select coalesce(sum(xsje), 0) from fy_sffsb where bz = '消费' and sffs = '现金' "
                        "and " +
                            where,
                        params)
                .toDouble());
        // The chart's takings per day and mode must equal fy_sffsb grouped by drq and sffs in the
        // same order, compared as text lines.
        const auto takings = dailyTakings(w.db, period.from, period.to, f.czy);
        ASSERT_TRUE(takings.ok());
        QStringList charted, paid;
        for (const DailyTakings& t : takings.value())
            charted << t.day.toString("yyyy-MM-dd") + " " + t.mode + " " + QString::number(t.amount);
        for (const Row& r : w.db.rows("select drq, sffs, sum(sfje) as s from fy_sffsb where " + where +
                                          " group by drq, sffs order by drq, sffs",
                                      params))
            paid << dbDate(r.value("drq")).toString("yyyy-MM-dd") + " " + r.value("sffs").toString() + " " +
                        QString::number(r.value("s").toDouble());
        EXPECT_EQ(charted, paid);
    }
}

TEST_F(ShiftDay, ABadDateOrTimeIsRefusedNamingItsField) {
    // Each bad field (a 30 February, hour 25, an empty end date, a non-time) gives the same
    // message and names its own field.
    for (const auto& [filter, field] :
         {std::pair{ShiftFilter{"2024-02-30", "0:00:00", "2024-03-05", "23:59:59", {}}, "fromDate"},
          std::pair{ShiftFilter{"2024-03-05", "25:00:00", "2024-03-05", "23:59:59", {}}, "fromTime"},
          std::pair{ShiftFilter{"2024-03-05", "0:00:00", "", "23:59:59", {}}, "toDate"},
          std::pair{ShiftFilter{"2024-03-05", "0:00:00", "2024-03-05", "abc", {}}, "toTime"}}) {
        const auto f = shiftFigures(w.db, filter);
        ASSERT_FALSE(f.ok());
        EXPECT_EQ(f.message(), "时间格式不对！");
        EXPECT_EQ(f.field(), field);
    }
}

TEST_F(ShiftDay, TheTakingsWindowShowsPrintsAndChartsTheDay) {
    TFormzhtj window(w.services);
    // Tab 0 holds the deposits and tab 1 the takings. The takings tab opens on the whole of
    // 2024-03-05 with no operator.
    EXPECT_EQ(window.tabs()->tabText(0), "充值记录");
    EXPECT_EQ(window.tabs()->tabText(1), "综合数据");
    EXPECT_EQ(window.fromTime(1)->text(), "0:00:00");
    EXPECT_EQ(window.toTime(1)->text(), "23:59:59");
    EXPECT_EQ(window.fromDate(1)->text(), "2024-03-05");
    EXPECT_TRUE(window.operatorBox(1)->currentText().isEmpty());

    // Printing before any query shows the prompt and renders no report.
    window.printSheet();
    EXPECT_EQ(w.prompt.last(), "请先点击查询或没有您需要打印的数据！");
    EXPECT_TRUE(w.reports.shown.isEmpty());

    window.tabs()->setCurrentIndex(1);
    // The note names every part of 实收现金: 140 + 200 + 30 = 370 below.
    ASSERT_NE(window.findChild<QLabel*>("note"), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>("note")->text(),
              "提示：营业金额是所有消费和充值的总和，"
              "实收现金是现金消费、现金交费和联合结帐现金的总和(没有减去退卡金额)！");
    // The takings tab's own 查询 button is found inside the widget named takings. Its figures are
    // shown without decimals.
    window.findChild<QWidget*>("takings")->findChild<QPushButton*>("查询")->click();
    EXPECT_EQ(window.figure("现金消费："), "140");
    EXPECT_EQ(window.figure("联合结帐现金："), "30");
    EXPECT_EQ(window.figure("总营业金额："), "570");
    EXPECT_EQ(window.figure("实收现金："), "370");
    EXPECT_EQ(window.figure("退卡金额："), "80");
    EXPECT_EQ(window.figure("代金卷交费："), "0");
    EXPECT_EQ(window.periodLine(), "统计时间：2024-03-05 0:00:00到2024-03-05 23:59:59");
    EXPECT_EQ(window.operatorLine(), "操作员：全部");
    EXPECT_EQ(window.chart()->days(), QStringList({"03-05"}));
    EXPECT_EQ(window.chart()->modes().size(), 5); // 现金, 储值卡, 联合结帐, 微信, 支付宝

    // The printed sheet shows figures to two decimals and a print time, leaves out the refund
    // line, and uses a B5 page.
    window.findChild<QWidget*>("takings")->findChild<QPushButton*>("打印")->click();
    ASSERT_EQ(w.reports.shown.size(), 1);
    EXPECT_EQ(w.reports.shown[0].mode, RecordingReportRenderer::Mode::Print);
    const QStringList texts = w.reports.texts(0);
    for (const char* text : {"综合票据表", "统计时间:", "2024-03-05 0:00:00到2024-03-05 23:59:59", "操作员:",
                             "全部", "联合结帐现金:", "30.00", "总营业金额:", "570.00", "实收现金:", "370.00",
                             "打印时间:", "2024-03-05 10:00:00", "每日营业金额（按付款方式）"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(texts.contains("退卡金额:"));
    EXPECT_EQ(w.reports.shown[0].document.pageSize.id(), QPageSize::B5);

    // Screenshots are saved only when MULAN_SCREENSHOTS names a directory.
    if (const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS"); !dir.isEmpty()) {
        window.resize(1100, 700);
        window.grab().save(QDir(dir).filePath("shift-takings.png"));
        renderReportPage(w.reports.shown[0].document, 0, 80).save(QDir(dir).filePath("shift-sheet.png"));
    }

    // A day without takings still prints its sheet of zeros.
    window.fromDate(1)->setText("2024-01-01");
    // A query over a day with no takings gives zeros, and its sheet can still be printed, which
    // brings the count of shown reports to 2.
    window.toDate(1)->setText("2024-01-01");
    window.queryTakings();
    EXPECT_EQ(window.figure("总营业金额："), "0");
    window.printSheet();
    EXPECT_EQ(w.reports.shown.size(), 2);

    // 24:00 is refused as a time, and the zeros of the last good query stay.
    window.toTime(1)->setText("24:00");
    w.prompt.clear();
    window.queryTakings();
    EXPECT_EQ(w.prompt.last(), "时间格式不对！");
    EXPECT_EQ(window.figure("总营业金额："), "0"); // the last good query stays
}

TEST_F(ShiftDay, TheDepositsTabListsThePeriodsDepositsAndClosesOnTabChange) {
    TFormzhtj window(w.services);
    QueryPage* page = window.deposits();
    page->button("查询")->click();
    // Only the day's deposits are listed. 8002's 200 paid and 240 creditable and 8004's 60 and 60
    // give the totals 260 and 300.
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(page->model()->rowAt(0).value("fykh").toString(), "8002");
    EXPECT_EQ(page->totalLabel("ckje")->text(), "交费金额合计：260");
    EXPECT_EQ(page->totalLabel("kxhje")->text(), "可消费金额合计：300");

    if (const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS"); !dir.isEmpty()) {
        window.resize(1100, 500);
        window.grab().save(QDir(dir).filePath("shift-deposits.png"));
    }

    // u2 is added to the operator box so it can be chosen. None of the day's deposits is u2's, so
    // the list is empty, the no-data prompt is shown and the totals drop to zero.
    window.operatorBox(0)->addItem("u2");
    window.operatorBox(0)->setCurrentText("u2");
    page->query();
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");
    EXPECT_EQ(page->totalLabel("ckje")->text(), "交费金额合计：0");

    // A query with results is run first, so switching to the takings tab is what empties the
    // deposits list.
    window.operatorBox(0)->setCurrentText("");
    page->query();
    window.tabs()->setCurrentIndex(1);
    EXPECT_EQ(page->model()->rowCount(), 0);
}

TEST_F(ShiftDay, ShiftStatisticsFromTheMenuChoosesTheCurrentOperator) {
    // Opened as s_fygs, the window preselects the session's operator in both tabs, so its total of
    // 480 is admin's alone.
    w.session.operatorCode = "admin";
    MainWindow main(w.services, w.home());
    installStatistics(main);
    main.applyGrants({"s_fygs", "s_zhtj"});
    auto* shift = qobject_cast<TFormzhtj*>(main.openWindow("s_fygs"));
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->operatorBox(0)->currentText(), "admin");
    EXPECT_EQ(shift->operatorBox(1)->currentText(), "admin");
    shift->queryTakings();
    EXPECT_TRUE(shift->operatorLine().startsWith("操作员：admin"));
    EXPECT_EQ(shift->figure("总营业金额："), "480");

    // Opened as s_zhtj, the window has no operator chosen.
    auto* all = qobject_cast<TFormzhtj*>(main.navigate("s_zhtj"));
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->operatorBox(1)->currentText().isEmpty());
    // Deferred deletes are flushed first, so the window left behind by navigating is gone before
    // the list of open windows is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.openWindows(), QList<QWidget*>({all}));
}

} // namespace
