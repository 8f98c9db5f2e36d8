/*
 * Tests of the member counter window TFormfykh. They cover looking up a card, where one match
 * fills the fields and several open the picker TFormdcxhfy, and refusing lost or expired cards.
 * They also cover choosing among open appointments, the paged history with reversals in red and
 * running totals, and the password check before a consumption. Full checkouts go through the item
 * window TFormxzxh and the charge window TFormjffsxh. Counter routes each dialog the window opens
 * to a ScriptedDialogs queue; each step acts on the dialog and returns its result, and the test
 * then reads the window's fields and the database.
 */
#include "consumption_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "cards/issue/card_issue_window.h"
#include "consumption/appointment_picker.h"
#include "consumption/checkout_window.h"
#include "consumption/consumption_install.h"
#include "consumption/consumption_window.h"
#include "consumption/item_window.h"
#include "core/main_window.h"
#include "core/session.h"
#include "members/member_password_dialog.h"
#include "members/member_picker.h"
#include "platform/password_hash.h"
#include "support/query_plan.h"
#include "support/scripted_dialogs.h"

namespace {

struct Counter {
    // Members are built in declaration order, so dialogs exists before window, and the answer
    // lambda captures this.
    explicit Counter(TestWorld& w) : world(w), window(w.services) {
        w.dialogs.answer = [this](QDialog& d) { return dialogs(&d); };
    }
    void find(const QString& text) {
        window.searchEdit()->setText(text);
        window.lookUp();
    }
    TestWorld& world;
    ScriptedDialogs dialogs;
    TFormfykh window;
};

} // namespace

TEST(CounterWindow, OneCardFillsTheFieldsAndSeveralOpenThePicker) {
    TestWorld w(true);
    Counter c(w);
    EXPECT_EQ(c.window.objectName(), "TFormfykh");
    EXPECT_EQ(c.window.windowTitle(), "会员消费");
    c.find("8001");
    EXPECT_EQ(c.window.memberField("fykh")->text(), "8001");
    EXPECT_EQ(c.window.memberField("fyxm")->text(), "张三");
    EXPECT_EQ(c.window.memberField("kxhje")->text(), "1200");
    EXPECT_EQ(c.window.memberField("fydj")->text(), "金卡");
    // A single match clears the search box after filling the fields.
    EXPECT_TRUE(c.window.searchEdit()->text().isEmpty());
    EXPECT_TRUE(c.dialogs.seen.isEmpty());

    // "800" begins three card numbers: the picker, and its second row is chosen.
    c.dialogs.steps << [](QDialog* d) {
        auto* picker = qobject_cast<TFormdcxhfy*>(d);
        // Three cards match the prefix, and row 1 of the picker is 8002.
        EXPECT_EQ(picker->model()->rowCount(), 3);
        picker->setCurrentRow(1);
        picker->confirm();
        return picker->result();
    };
    c.find("800");
    EXPECT_EQ(c.window.memberField("fykh")->text(), "8002");

    // 返回 from the picker keeps the card shown.
    c.dialogs.steps << [](QDialog* d) {
        qobject_cast<TFormdcxhfy*>(d)->cancel();
        return QDialog::Rejected;
    };
    c.find("800");
    EXPECT_EQ(c.window.memberField("fykh")->text(), "8002");

    // 游览 lists every card and shows the chosen card's exchanges; the search text stays.
    w.db.exec("insert into fy_jfdhb(fykh,fyxm,spbh,spmc,dhsl,dhjf,xjf) "
              "values('8003','王五','DH001','化妆包',1,200,0)");
    c.dialogs.steps << [](QDialog* d) {
        auto* picker = qobject_cast<TFormdcxhfy*>(d);
        // Browsing ignores the search text and lists all four cards; row 3 is 8003, with its one
        // exchange inserted above.
        EXPECT_EQ(picker->model()->rowCount(), 4);
        picker->setCurrentRow(3);
        picker->confirm();
        return picker->result();
    };
    c.window.searchEdit()->setText("80");
    c.window.browse();
    EXPECT_EQ(c.window.memberField("fykh")->text(), "8003");
    EXPECT_EQ(c.window.exchangeModel()->rowCount(), 1);
    EXPECT_EQ(c.window.searchEdit()->text(), "80");

    // A search with no match prompts and keeps the card already shown.
    c.find("9999");
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");
    EXPECT_EQ(c.window.memberField("fykh")->text(), "8003");
}

TEST(CounterWindow, LostAndExpiredCardsAreNotServed) {
    TestWorld w(true);
    Counter c(w);
    // A gsbz of 是 in fy_gsb refuses 8002 and clears the fields.
    w.db.exec("update fy_gsb set gsbz='是' where fykh='8002'");
    c.find("8002");
    EXPECT_EQ(w.prompt.last(), "此会员已挂失,不能消费！");
    EXPECT_TRUE(c.window.memberField("fykh")->text().isEmpty());

    // A card whose yxrq is this value is still served, and one day earlier it is refused.
    w.db.exec("update fy_khkhb set yxrq='2024-03-05' where fykh='8001'");
    c.find("8001");
    EXPECT_EQ(c.window.memberField("fykh")->text(), "8001");
    EXPECT_EQ(c.window.memberField("yxrq")->text(), "2024-03-05");
    w.db.exec("update fy_khkhb set yxrq='2024-03-04' where fykh='8001'");
    c.find("8001");
    EXPECT_EQ(w.prompt.last(), "此会员已过有效日期,不能消费！");
    EXPECT_TRUE(c.window.memberField("fykh")->text().isEmpty());
}

TEST(CounterWindow, OpenAppointmentsBecomeTheCurrentOne) {
    TestWorld w(true);
    Counter c(w);
    // A single open appointment becomes current without a picker.
    w.db.exec(
        "insert into x_yyb(djh,khkh,khmc,yysj,sfjs) values('YY1','8001','张三','2024-03-05 11:00:00','否')");
    c.find("8001");
    EXPECT_EQ(w.session.currentAppointment, "YY1");

    w.db.exec(
        "insert into x_yyb(djh,khkh,khmc,yysj,sfjs) values('YY2','8001','张三','2024-03-05 09:00:00','否')");
    w.db.exec("insert into fy_xhhzb(pzhm,fykh,ysje,ssje) values('XH0','8001',10,10)");
    // With two open appointments the picker lists YY2 first, the earlier yysj. Rejecting it sets
    // no current appointment, and the history stays empty although XH0 exists for 8001.
    c.dialogs.steps << [](QDialog* d) {
        auto* picker = qobject_cast<TFormdcyyxx*>(d);
        EXPECT_EQ(picker->model()->rowCount(), 2);
        EXPECT_EQ(picker->model()->rowAt(0).value("djh").toString(), "YY2");
        return QDialog::Rejected;
    };
    c.find("8001");
    EXPECT_TRUE(w.prompt.saw("存在预约记录大于二条情况"));
    EXPECT_TRUE(w.session.currentAppointment.isEmpty());
    EXPECT_EQ(c.window.historyModel()->rowCount(), 0);

    c.dialogs.steps << [](QDialog* d) {
        auto* picker = qobject_cast<TFormdcyyxx*>(d);
        // Choosing row 1 makes YY1 current and loads the history with XH0.
        picker->setCurrentRow(1);
        picker->confirm();
        return picker->result();
    };
    c.find("8001");
    EXPECT_EQ(w.session.currentAppointment, "YY1");
    EXPECT_EQ(c.window.historyModel()->rowCount(), 1);
    // clearScreen also drops the session's current appointment.
    c.window.clearScreen();
    EXPECT_TRUE(w.session.currentAppointment.isEmpty());
}

// The walk-in card carries every walk-in checkout ever: its history is counted and read a page at
// a time, newest first, along the card's index, however far the operator scrolls.
TEST(CounterWindow, TheWalkInHistoryIsReadAPageAtATimeNewestFirst) {
    TestWorld w(true);
    {
        Transaction tx(w.db);
        // The 700 summaries XH0000 to XH0699 are inserted inside one transaction.
        for (int i = 0; i < 700; ++i)
            w.db.exec("insert into fy_xhhzb(pzhm,fykh,ysje,ssje,drq) values(:p,'0000',10,10,'2024-03-05')",
                      {{":p", QString("XH%1").arg(i, 4, 10, QChar('0'))}});
        tx.commit();
    }
    Counter c(w);
    c.find("0000");
    QueryModel* history = c.window.historyModel();
    ASSERT_EQ(history->rowCount(), 700);
    // Newest first means row r holds XH(699 - r), for example row 0 holds XH0699 and row 699 holds
    // XH0000; the rows are read in a scattered order.
    for (int row : {0, 699, 300, 256, 255, 1, 698})
        EXPECT_EQ(history->rowAt(row).value("pzhm").toString(),
                  QString("XH%1").arg(699 - row, 4, 10, QChar('0')))
            << row;
    // However the rows were read, the model holds no more than kPagesKept pages.
    EXPECT_LE(history->pagesHeld(), QueryModel::kPagesKept);

    if (w.onPostgres()) return; // the plans read are SQLite's
    // The count, first page, keyed after and before pages, and the page read from the end are each
    // checked against the index by planFaultsIn. beside adds an after-key value of 100 for the
    // keyed statements.
    const PagedQuery q = consumptionHistory("0000");
    Params beside = q.params;
    beside.insert(q.afterParam(0), 100);
    for (const Sent& s : QList<Sent>{{q.countStatement(), q.params},
                                     {q.pageStatement(0), q.params, q.index},
                                     {q.pageAfterStatement(), beside, q.index},
                                     {q.pageBeforeStatement(), beside, q.index},
                                     {q.pageFromEndStatement(0, 10), q.params, q.index}}) {
        const QStringList faults = planFaultsIn(w.db, s);
        EXPECT_TRUE(faults.isEmpty()) << s.sql.toStdString() << "\n" << faults.join("\n").toStdString();
    }
}

TEST(CounterWindow, HistoryShowsReversalsRedTotalsAndLines) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    addGoods(w, m, "保湿面霜");
    // The sale is 128 × 0.85 + 180 × 0.95 = 108.8 + 171 = 279.8, and the reversal takes back 171.
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 279.8))).ok());
    addGoods(w, m, "保湿面霜", "1", LineKind::Reversal);
    ASSERT_TRUE(settleReversal(w.services, settlementFor(m, payment(PaymentMode::Cash, 171))).ok());

    Counter c(w);
    c.find("8001");
    RowsModel* history = c.window.historyModel();
    ASSERT_EQ(history->rowCount(), 2);
    const auto colour = [&](int row) {
        return history->data(history->index(row, 1), Qt::ForegroundRole).value<QBrush>().color();
    };
    // Row 0, the newer reversal, is drawn in red and the sale is not.
    EXPECT_EQ(colour(0), QColor(Qt::red));
    EXPECT_NE(colour(1), QColor(Qt::red));
    EXPECT_EQ(c.window.totalsPanel(0)->text(), "金额合计：");
    // The total is 279.8 - 171 = 108.8.
    EXPECT_EQ(c.window.totalsPanel(1)->text(), "108.8");
    EXPECT_EQ(c.window.totalsPanel(3)->text(), "0");
    EXPECT_EQ(c.window.totalsPanel(5)->text(), "2");
    // The sale row shows its two lines; the reversal row shows one line of -1.
    c.window.showLinesOf(1);
    EXPECT_EQ(c.window.linesModel()->rowCount(), 2);
    c.window.showLinesOf(0);
    ASSERT_EQ(c.window.linesModel()->rowCount(), 1);
    EXPECT_EQ(c.window.linesModel()->value(0, "sl").toDouble(), -1);

    c.window.clearScreen();
    EXPECT_EQ(history->rowCount(), 0);
    EXPECT_EQ(c.window.linesModel()->rowCount(), 0);
    // clearScreen empties the history and lines but leaves the totals text as it was.
    EXPECT_EQ(c.window.totalsPanel(1)->text(), "108.8");
}

TEST(CounterWindow, OperationsOfOtherWindowsWaitDisabledAndNeedACard) {
    TestWorld w(true);
    Counter c(w);
    // These buttons start disabled until some window attaches an operation with setOperation.
    for (const char* caption : {"计次消费", "次数消费冲正", "新增商品", "删除商品"})
        EXPECT_FALSE(c.window.button(QString::fromUtf8(caption))->isEnabled()) << caption;
    int ran = 0;
    c.window.setOperation("删除商品", [&](TFormfykh&) { ++ran; });
    EXPECT_TRUE(c.window.button("删除商品")->isEnabled());
    c.window.button("删除商品")->click();
    // With no card shown, the click prompts instead of running the operation.
    EXPECT_EQ(w.prompt.last(), "会员卡号不能为空！");
    c.find("8001");
    c.window.button("删除商品")->click();
    // With 8001 shown, the operation still does not run because no exchange row is selected.
    EXPECT_EQ(ran, 0); // no exchange to delete
    c.window.button("新增消费")->setEnabled(true);
    w.prompt.clear();
    c.window.clearScreen();
    c.window.button("新增消费")->click();
    EXPECT_EQ(w.prompt.last(), "会员卡号不能为空！");
}

TEST(CounterWindow, APasswordGuardsTheCardButNotTheWalkInCard) {
    TestWorld w(true);
    // 8001 and 0000 both get the same hashed password.
    w.db.exec("update fy_khkhb set fymm= :p where fykh in ('8001','0000')", {{":p", hashPassword("123")}});
    Counter c(w);
    c.find("8001");
    c.dialogs.steps << [&](QDialog* d) {
        auto* prompt = qobject_cast<TFormxhmm*>(d);
        EXPECT_NE(prompt, nullptr);
        prompt->passwordEdit()->setText("999");
        prompt->confirm();
        // A wrong password prompts and leaves the dialog open, and cancelling keeps 8001 shown.
        EXPECT_EQ(w.prompt.last(), "密码输入不对！");
        prompt->cancel();
        return QDialog::Rejected;
    };
    c.window.newConsumption();
    EXPECT_EQ(c.dialogs.seen, QStringList{"TFormxhmm"});
    EXPECT_EQ(c.window.memberField("fykh")->text(), "8001");

    c.dialogs.steps << [](QDialog* d) {
        auto* prompt = qobject_cast<TFormxhmm*>(d);
        prompt->passwordEdit()->setText("123");
        prompt->confirm();
        return prompt->result();
    };
    // After the correct password the reversal item dialog opens; rejecting it clears the card.
    c.dialogs.steps << [](QDialog* d) {
        EXPECT_EQ(d->objectName(), "TFormxzxhtk");
        return QDialog::Rejected;
    };
    c.window.reverseConsumption();
    EXPECT_TRUE(c.window.memberField("fykh")->text().isEmpty());

    c.find("0000");
    c.dialogs.seen.clear();
    c.dialogs.steps << [](QDialog*) { return QDialog::Rejected; };
    c.window.newConsumption();
    // The walk-in card goes straight to the item window, with no password dialog, although 0000
    // has a password.
    EXPECT_EQ(c.dialogs.seen, QStringList{"TFormxzxh"});
}

TEST(CounterWindow, AFullConsumptionFromTheCounterToTheReceipt) {
    TestWorld w(true);
    // A leftover working row must not be carried into this checkout.
    w.db.exec("insert into fy_xhmxlsb(spmc,hjje) values('上一位顾客的',999)");
    Counter c(w);
    c.find("13800000001");
    ASSERT_EQ(c.window.memberField("fykh")->text(), "8001");
    c.dialogs.steps << [&](QDialog* d) {
        auto* items = qobject_cast<TFormxzxh*>(d);
        EXPECT_EQ(items->model()->rowCount(), 0);
        EXPECT_EQ(items->productDiscountEdit()->text(), "0.95");
        EXPECT_EQ(items->serviceDiscountEdit()->text(), "0.85");
        items->searchEdit()->setText("FW001");
        items->search();
        items->searchEdit()->setText("CP001");
        items->quantityEdit()->setText("2");
        items->search();
        // 128 × 0.85 + 2 × 180 × 0.95 = 108.8 + 342 = 450.8.
        EXPECT_EQ(items->amountEdit()->text(), "450.8");
        items->employeeBox()->setEditText("王芳");
        items->remarkEdit()->setText("周末");
        items->checkout();
        return items->result();
    };
    c.dialogs.steps << [&](QDialog* d) {
        auto* charge = qobject_cast<TFormjffsxh*>(d);
        EXPECT_EQ(charge->currentMode(), PaymentMode::StoredValue);
        EXPECT_EQ(charge->amountDue(PaymentMode::StoredValue)->text(), "450.8");
        // The two answers confirm the stored-value charge and then the print question.
        w.prompt.answers << true << true;
        charge->confirm();
        return charge->result();
    };
    c.window.button("新增消费")->click();
    EXPECT_TRUE(w.prompt.saw("您确定要采用储值卡收费方式收费：450.8元吗？"));
    EXPECT_TRUE(w.prompt.saw("消费成功，您确定要打印消费单吗？"));
    ASSERT_EQ(w.reports.count(RecordingReportRenderer::Mode::Print), 1);
    EXPECT_TRUE(w.reports.texts(0).contains("保湿面霜"));
    EXPECT_EQ(w.count("fy_xhmxb", "ygxm='王芳'"), 2);
    // The leftover row never reached the saved lines, and the balance is 1200 - 450.8 = 749.2.
    EXPECT_EQ(w.count("fy_xhmxb", "spmc='上一位顾客的'"), 0);
    EXPECT_NEAR(cardValue(w, "8001", "kxhje"), 749.2, 1e-9);
    EXPECT_TRUE(c.window.memberField("fykh")->text().isEmpty());
    EXPECT_EQ(c.window.totalsPanel(1)->text(), "450.8");
}

TEST(CounterWindow, IsTheWindowBehindTheMenuEntry) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    installConsumption(main);
    main.applyGrants({"m_fykgl", "s_fyxh"});
    QWidget* opened = main.openWindow("s_fyxh");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), "TFormfykh");
}

// 焕颜精华液 at 185.5 for 金卡 (products 0.95) comes to 176.225: the counter charges 176.22 from the
// card, and the reversal of it puts 176.22 back, both through the real windows.
TEST(CounterWindow, AnAmountWithFractionsOfACentIsPaidFromTheCardAndReversed) {
    TestWorld w(true);
    w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,spbh) "
              "values('产品类','焕颜精华液','hyjhy','瓶',185.5,60,10,'是','CP185')");
    Counter c(w);
    const auto enterAndPay = [&](bool reversal) {
        c.find("8001");
        ASSERT_EQ(c.window.memberField("fykh")->text(), "8001");
        c.dialogs.steps << [&](QDialog* d) {
            auto* items = qobject_cast<TFormxzxh*>(d);
            items->searchEdit()->setText("CP185");
            items->search();
            // 185.5 × 0.95 = 176.225 on the line, while the amount field and the charge both use
            // 176.22.
            EXPECT_DOUBLE_EQ(items->model()->value(0, "hjje").toDouble(), 176.225);
            EXPECT_EQ(items->amountEdit()->text(), "176.22");
            items->employeeBox()->setEditText("王芳");
            items->checkout();
            return items->result();
        };
        c.dialogs.steps << [&](QDialog* d) {
            auto* charge = qobject_cast<TFormjffsxh*>(d);
            EXPECT_EQ(charge->currentMode(), PaymentMode::StoredValue);
            EXPECT_EQ(charge->amountDue(PaymentMode::StoredValue)->text(), "176.22");
            w.prompt.answers << true;
            if (!reversal) w.prompt.answers << false; // no receipt
            charge->confirm();
            return charge->result();
        };
        if (reversal)
            c.window.reverseConsumption();
        else
            c.window.newConsumption();
    };
    enterAndPay(false);
    EXPECT_TRUE(w.prompt.saw("您确定要采用储值卡收费方式收费：176.22元吗？"));
    EXPECT_FALSE(w.prompt.saw("应收金额不是有效的金额：176.225"));
    // Money values are compared with moneyEqual rather than exact equality.
    EXPECT_TRUE(moneyEqual(cardValue(w, "8001", "kxhje"), 1200 - 176.22));
    const Row sale = w.db.row("select * from fy_xhhzb where fykh='8001'").value();
    EXPECT_DOUBLE_EQ(sale.value("ysje").toDouble(), 176.22);
    EXPECT_DOUBLE_EQ(
        w.scalar("select sfje from fy_sffsb where jylsh= :p", {{":p", sale.value("pzhm")}}).toDouble(),
        176.22);

    enterAndPay(true);
    EXPECT_TRUE(w.prompt.saw("您确定要采用储值卡收费方式冲正：176.22元吗？"));
    EXPECT_TRUE(moneyEqual(cardValue(w, "8001", "kxhje"), 1200));
    EXPECT_EQ(w.count("fy_xhhzb", "fykh='8001'"), 2);
    // The sale and its reversal cancel out, so ysje sums to zero over the card's two summaries.
    EXPECT_TRUE(moneyIsZero(w.scalar("select sum(ysje) from fy_xhhzb where fykh='8001'").toDouble()));
}
