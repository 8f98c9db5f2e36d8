/*
 * Drives the recharge and count-renewal windows as opened from the card list. The RechargeWindows
 * fixture installs the card operations and replaces the world's dialog showing with a hook. The
 * hook records each dialog's objectName in opened, runs the handler registered in answer under
 * that name, and returns the dialog's result. A test can therefore script a nested chain of
 * dialogs, such as the recharge window and then its charge window, before pressing a list button.
 * Prompts are answered from w.prompt.answers, and receipts go to w.reports or a fake ESC/POS
 * printer. Afterwards the tests check rows, snapshots and the list's current card.
 */
#include "cards/cards_install.h"
#include "cards/deposits/recharge_charge.h"
#include "cards/deposits/recharge_ops.h"
#include "cards/deposits/recharge_query_window.h"
#include "cards/deposits/recharge_window.h"
#include "cards/deposits/renewal_charge.h"
#include "cards/deposits/renewal_window.h"
#include "cards/issue/count_item_dialog.h"
#include "cards/manage/card_management_window.h"
#include "core/rows_model.h"
#include "platform/receipt_printer.h"
#include "platform/report.h"

#include "escpos_decoder.h"
#include "fake_receipt_printer.h"

#include "recharge_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The card list with the card windows installed; every dialog it opens, and every dialog those
// open, is handed to the handler registered for its class instead of being shown.
struct RechargeWindows : RechargeFixture {
    std::unique_ptr<TFormfykgl> list;
    // Handlers keyed by dialog objectName; they must be set before the button press that opens the
    // dialog.
    QHash<QString, std::function<void(QDialog*)>> answer;
    // Every dialog shown, in order, including nested ones.
    QStringList opened;

    void SetUp() override {
        list = std::make_unique<TFormfykgl>(w.services);
        installCardOperations(*list);
        w.dialogs.answer = [this](QDialog& shown) {
            QDialog* dialog = &shown;
            opened << dialog->objectName();
            // Windows are looked at as they open when a folder for pictures is given.
            const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS");
            const auto look = [&](const QString& when) {
                if (!dir.isEmpty())
                    dialog->grab().save(QDir(dir).filePath(dialog->objectName() + when + ".png"));
            };
            look("-opened");
            // A dialog with no handler is returned with whatever result it already holds.
            if (const auto handler = answer.value(dialog->objectName())) handler(dialog);
            look("-answered");
            return dialog->result();
        };
        // Selects 8001 so the list buttons act on that card.
        list->reloadAt("8001");
    }
    void press(const char* caption) { list->button(QString::fromUtf8(caption))->click(); }
};

TEST_F(RechargeWindows, RechargeFromTheCardListByWechat) {
    answer["TFormfyxf"] = [](QDialog* d) {
        auto* r = qobject_cast<TFormfyxf*>(d);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->windowTitle(), "会员续费");
        EXPECT_EQ(r->field("fykh")->text(), "8001");
        EXPECT_EQ(r->field("fyxm")->text(), "张三");
        EXPECT_EQ(r->field("kxhje")->text(), "1200");
        // 8001 is on the scheme with ratio 1.2.
        EXPECT_EQ(r->field("yhfssm")->text(), "可消费金额=所付金额X1.2");
        EXPECT_TRUE(r->field("fykh")->isReadOnly());
        r->charged()->setText("1000");
        // fillCredited computes 1000 × 1.2 = 1200.
        r->fillCredited();
        EXPECT_EQ(r->credited()->text(), "1200");
        r->credited()->setText("1250"); // overtyped: the typed value is credited
        r->remark()->setText("春节活动");
        r->save();
        EXPECT_EQ(r->result(), QDialog::Accepted);
    };
    answer["TFormjffs2"] = [this](QDialog* d) {
        auto* c = qobject_cast<TFormjffs2*>(d);
        ASSERT_NE(c, nullptr);
        for (PaymentMode m : {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher,
                              PaymentMode::Combined, PaymentMode::WechatAlipay})
            EXPECT_EQ(c->amountDue(m)->text(), "1000");
        // The stored-value page is hidden and its combined part disabled, because a recharge
        // cannot be paid from the card.
        EXPECT_FALSE(c->pages()->isTabVisible(c->pages()->indexOf(c->page(PaymentMode::StoredValue))));
        EXPECT_FALSE(c->combinedPart(PaymentMode::StoredValue)->isEnabled());
        EXPECT_EQ(c->currentMode(), PaymentMode::Cash);
        c->amountReceived(PaymentMode::Cash)->setText("1200");
        // 1200 received − 1000 due = 200 change.
        EXPECT_EQ(c->change(PaymentMode::Cash)->text(), "200");
        c->turnToPage(PaymentMode::WechatAlipay);
        // The first confirm has no method chosen and is refused.
        c->confirm();
        EXPECT_EQ(w.prompt.last(), "支付方式不能为空！");
        c->method()->setCurrentText("微信");
        // Yes to charging, then No to printing the receipt.
        w.prompt.answers = {true, false};
        c->confirm();
        EXPECT_TRUE(w.prompt.saw("您确定要采用微信收费方式收:1000元吗？"));
        EXPECT_TRUE(w.prompt.saw("充值成功，您确定要打印小票吗？"));
        EXPECT_TRUE(c->result().has_value());
    };
    press("会员续费");
    EXPECT_EQ(opened, QStringList({"TFormfyxf", "TFormjffs2"}));
    // 1200 + 1250 typed = 2450.
    EXPECT_DOUBLE_EQ(cardValue("8001", "kxhje"), 2450);
    const Row deposit = only("fy_czb");
    EXPECT_DOUBLE_EQ(deposit.value("kxhje").toDouble(), 1250);
    EXPECT_EQ(deposit.value("bzsm").toString(), "春节活动");
    EXPECT_EQ(deposit.value("fkfs").toString(), "微信");
    EXPECT_EQ(only("fy_sffsb").value("sffs").toString(), "微信");
    // The list came back to the same card with its new balance.
    EXPECT_EQ(list->currentCard()->value("fykh").toString(), "8001");
    EXPECT_DOUBLE_EQ(list->currentCard()->value("kxhje").toDouble(), 2450);
}

// On the receipt printer a cash recharge opens the drawer and prints its receipt at once; a card
// payment prints without opening it.
TEST_F(RechargeWindows, ACashRechargeOpensTheDrawerOnTheReceiptPrinter) {
    // Receipts go in ESC/POS form to the fake printer, which keeps everything it receives across
    // the loop.
    FakeReceiptPrinter printer;
    w.settings.receipt_mode = "escpos";
    w.settings.receipt_device = printer.address();
    int kicks = 0;
    int cuts = 0;
    for (const PaymentMode mode : {PaymentMode::Cash, PaymentMode::CreditCard}) {
        answer["TFormfyxf"] = [](QDialog* d) {
            auto* r = qobject_cast<TFormfyxf*>(d);
            r->charged()->setText("300");
            r->fillCredited();
            r->save();
        };
        answer["TFormjffs2"] = [this, mode](QDialog* d) {
            auto* c = qobject_cast<TFormjffs2*>(d);
            c->turnToPage(mode);
            w.prompt.answers = {true, true};
            c->confirm();
            EXPECT_TRUE(c->paymentRecorded());
        };
        press("会员续费");
        // Printing runs in the background, so the test waits up to 10 seconds for it to finish.
        ASSERT_TRUE(w.receipts.waitForIdle(10000));
        const DecodedReceipt d = decodeEscPos(printer.received());
        // The printer is not reset between modes, so the counts are cumulative: cash adds one
        // drawer command, and both modes add one cut.
        kicks += mode == PaymentMode::Cash;
        ++cuts;
        EXPECT_EQ(d.count("ESC p 0 25 250"), kicks);
        EXPECT_EQ(d.count("GS V 1"), cuts);
        EXPECT_TRUE(d.texts().join('\n').contains("8001"));
    }
    // On the receipt printer nothing is sent to the report preview.
    EXPECT_TRUE(w.reports.shown.isEmpty());
}

TEST_F(RechargeWindows, LeavingTheChargeWindowWritesNothingAndClosesTheRecharge) {
    const QStringList before = snapshot();
    answer["TFormfyxf"] = [](QDialog* d) {
        auto* r = qobject_cast<TFormfyxf*>(d);
        r->charged()->setText("300");
        // Save opens the charge window, which the other handler leaves; the recharge window then
        // ends rejected with nothing recharged.
        r->save();
        EXPECT_EQ(r->result(), QDialog::Rejected);
        EXPECT_FALSE(r->recharged());
    };
    answer["TFormjffs2"] = [this](QDialog* d) {
        auto* c = qobject_cast<TFormjffs2*>(d);
        w.prompt.answers = {false}; // "No" to the question leaves it open, then "返回"
        c->confirm();
        EXPECT_FALSE(c->paymentRecorded());
        c->backButton()->click();
    };
    press("会员续费");
    EXPECT_EQ(opened, QStringList({"TFormfyxf", "TFormjffs2"}));
    EXPECT_EQ(snapshot(), before);
}

// A lost card opens neither window; the walk-in card opens the renewal but not the recharge.
TEST_F(RechargeWindows, WalkInAndLostCardsOpenOnlyWhatTheyMay) {
    setLost("8002");
    struct Case {
        const char* card;
        const char* button;
        const char* message; // nullptr: the window opens
        const char* window;
    };
    const Case cases[] = {
        {"0000", "会员续费", "此会员不能续费！", nullptr},
        {"0000", "计次卡续费", nullptr, "TFormjcxf"},
        {"8002", "会员续费", "此会员卡已挂失，不能进行其它操作了！", nullptr},
        {"8002", "计次卡续费", "此会员卡已挂失，不能进行其它操作了！", nullptr},
    };
    for (const Case& c : cases) {
        list->reloadAt(c.card);
        ASSERT_EQ(list->currentCard()->value("fykh").toString(), c.card);
        // Prompts and opened dialogs are cleared so each case is judged on its own.
        w.prompt.clear();
        opened.clear();
        press(c.button);
        EXPECT_EQ(w.prompt.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList())
            << c.card << c.button;
        EXPECT_EQ(opened, c.window ? QStringList{c.window} : QStringList()) << c.card << c.button;
    }
}

TEST_F(RechargeWindows, RechargeWindowChecksReceiptsAndOpensTheQuery) {
    answer["TFormfyxf"] = [this](QDialog* d) {
        auto* r = qobject_cast<TFormfyxf*>(d);
        // Saving with nothing typed is refused.
        r->button("保存")->click();
        EXPECT_EQ(w.prompt.last(), "续费金额不能为空！");
        r->charged()->setText("-100");
        r->button("保存")->click();
        EXPECT_EQ(w.prompt.last(), "收费金额必须大于0！");
        r->charged()->setText("100");
        // Printing also needs the credited amount.
        r->button("打印小票")->click();
        EXPECT_EQ(w.prompt.last(), "实际续费金额不能为空！");
        // 100 × 1.2 = 120 credited; the preview shows 1200 + 120 = 1320.
        r->fillCredited();
        r->button("打印小票")->click();
        ASSERT_EQ(w.reports.shown.size(), 1);
        const QStringList texts = w.reports.texts(0);
        EXPECT_TRUE(texts.contains("充值金额"));
        EXPECT_TRUE(texts.contains("120.00"));
        EXPECT_TRUE(texts.contains("1320.00"));
        // The query opens as a nested dialog of the recharge window.
        r->button("查看交费记录")->click();
    };
    answer["TFormczcx"] = [this](QDialog* d) {
        auto* q = qobject_cast<TFormczcx*>(d);
        ASSERT_NE(q, nullptr);
        // The default period ends today and starts ten days earlier: 2024-03-05 − 10 days =
        // 2024-02-24 in a leap year.
        EXPECT_EQ(q->from()->text(), "2024-02-24");
        EXPECT_EQ(q->to()->text(), "2024-03-05");
        q->query();
        EXPECT_EQ(q->total("总充值金额")->text(), "0");
        // A recharge made today shows with its kind, and counts as a direct deposit.
        ASSERT_TRUE(rechargeCard(w.services, {"8001", "120", "", pay(PaymentMode::Cash, 100)}).ok());
        q->query();
        ASSERT_EQ(q->model()->rowCount(), 1);
        EXPECT_EQ(q->model()->value(0, "ckbz").toString(), "储值卡充值");
        EXPECT_EQ(q->total("总可消费金额")->text(), "120");
        EXPECT_EQ(q->total("直接充值金额")->text(), "100");
        EXPECT_EQ(q->total("办卡充值金额")->text(), "0");
    };
    press("会员续费");
    EXPECT_EQ(opened, QStringList({"TFormfyxf", "TFormczcx"}));
    // Only the recharge made inside the query handler was written.
    EXPECT_EQ(w.count("fy_czb"), 1);
}

TEST_F(RechargeWindows, RenewalFromTheCardListWithAServiceAndAPackage) {
    // 8001 already has 2 uses of 面部护理 paid 100.
    addCountItem("8001", "面部护理", 2, 100);
    // Rows a cancelled renewal left behind are gone when the window opens.
    w.db.exec("insert into fy_csxhxmb(jylsh,fykh,fyxm,fwmc,pyzjh,kycs,bcjf,jfrq) "
              "values('CS9','8002','李四','X','x',1,1,:d)",
              {{":d", QDate(2024, 3, 4)}});
    int dialogs = 0;
    answer["TFormxzfwcs2"] = [&](QDialog* d) {
        auto* dialog = qobject_cast<TFormxzfwcs2*>(d);
        ASSERT_NE(dialog, nullptr);
        ++dialogs;
        // The first add: a count of 0 is refused, then 10 uses for 400 is accepted.
        if (dialogs == 1) {
            dialog->service()->setText("面部护理");
            dialog->count()->setText("0");
            dialog->amount()->setText("400");
            dialog->confirmService();
            EXPECT_EQ(w.prompt.last(), "可用次数必须大于0！");
            dialog->count()->setText("10");
            dialog->confirmService();
        } else if (dialogs == 2) {
            dialog->package()->setText("美颜套餐");
            dialog->confirmPackage();
        } else {
            // "修改": the service stays fixed; a single entry replaces the count.
            EXPECT_EQ(dialog->service()->text(), "面部护理");
            EXPECT_FALSE(dialog->service()->isEnabled());
            EXPECT_EQ(dialog->count()->text(), "20");
            EXPECT_EQ(dialog->amount()->text(), "1400");
            dialog->count()->setText("12");
            dialog->confirmService();
            EXPECT_EQ(w.prompt.last(), "修改成功！");
        }
    };
    answer["TFormjcxf"] = [&](QDialog* d) {
        auto* r = qobject_cast<TFormjcxf*>(d);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->windowTitle(), "计次续费");
        EXPECT_EQ(r->cardNumber()->text(), "8001");
        // Opening emptied the pending table, stale 8002 row included.
        EXPECT_EQ(w.count("fy_csxhxmb"), 0);
        // The existing count item is listed.
        EXPECT_EQ(r->itemModel()->rowCount(), 1);
        r->button("保存")->click(); // nothing pending: nothing happens
        EXPECT_FALSE(opened.contains("TFormjffs1"));
        r->button("添加新的计次项目")->click();
        // The add button switches to the pending tab.
        EXPECT_EQ(r->tabs()->currentIndex(), 1);
        r->button("新增")->click();
        r->button("新增")->click();
        ASSERT_EQ(r->pendingModel()->rowCount(), 2);
        EXPECT_EQ(r->pendingModel()->value(0, "fwmc").toString(), "面部护理");
        EXPECT_DOUBLE_EQ(r->pendingModel()->value(0, "kycs").toDouble(), 20);
        // Selects the 深层清洁 row for deletion.
        r->pendingGrid()->setCurrentIndex(r->pendingModel()->index(1, 1));
        w.prompt.answers = {true};
        r->button("删除")->click();
        EXPECT_TRUE(w.prompt.saw("您确定要删除名称为：深层清洁的记录吗？"));
        ASSERT_EQ(r->pendingModel()->rowCount(), 1);
        r->button("修改")->click();
        EXPECT_DOUBLE_EQ(r->pendingModel()->value(0, "kycs").toDouble(), 12);
        r->button("保存")->click();
        EXPECT_EQ(r->result(), QDialog::Accepted);
    };
    answer["TFormjffs1"] = [this](QDialog* d) {
        auto* c = qobject_cast<TFormjffs1*>(d);
        ASSERT_NE(c, nullptr);
        for (PaymentMode m : {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher,
                              PaymentMode::Combined, PaymentMode::WechatAlipay})
            EXPECT_EQ(c->amountDue(m)->text(), "1400");
        // The renewal charge window preselects 微信 as the method.
        EXPECT_EQ(c->method()->currentText(), "微信");
        c->receiptButton()->click();
        ASSERT_EQ(w.reports.shown.size(), 1);
        // 12 new uses plus the 2 the card had give 14.
        EXPECT_TRUE(w.reports.texts(0).contains("本次充可用次数：12"));
        EXPECT_TRUE(w.reports.texts(0).contains("现总可用次数：14"));
        // A count renewal leaves the 1200 balance unchanged on both lines that show it.
        EXPECT_EQ(w.reports.texts(0).filter("1200.00").size(), 2); // the balance stays
        w.prompt.answers = {true, true};
        c->confirm();
        EXPECT_TRUE(w.prompt.saw("您确定要采用现金收费方式收费：1400元吗？"));
        ASSERT_TRUE(c->result().has_value());
    };
    press("计次卡续费");
    EXPECT_EQ(opened,
              QStringList({"TFormjcxf", "TFormxzfwcs2", "TFormxzfwcs2", "TFormxzfwcs2", "TFormjffs1"}));
    // 2 + 12 = 14 uses on the card.
    EXPECT_DOUBLE_EQ(cardValue("8001", "ycs"), 14);
    EXPECT_DOUBLE_EQ(only("fy_csxhxmb_bak", "fwmc='面部护理'").value("kycs").toDouble(), 14);
    // The amount paid is added to the item: 100 + 1400 = 1500.
    EXPECT_DOUBLE_EQ(only("fy_csxhxmb_bak", "fwmc='面部护理'").value("bcjf").toDouble(), 1500);
    // Committing empties the pending table.
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
    // The receipt after the commit, from the records written.
    ASSERT_EQ(w.reports.shown.size(), 2);
    // Renewal serials use the CS prefix, first of the day.
    EXPECT_TRUE(w.reports.texts(1).contains("NO!CS2403050010001"));
    if (const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS"); !dir.isEmpty())
        renderReportPage(w.reports.shown[1].document, 0, 100).save(QDir(dir).filePath("renewal-receipt.png"));
    EXPECT_TRUE(w.reports.texts(1).contains("1400.00"));
}

// Turning a page selects its mode. The recharge empties what was typed on the page turned to but
// keeps the method chosen; the renewal empties nothing.
TEST_F(RechargeWindows, PageChangesKeepWhatEachChargeWindowKeeps) {
    // Totals as a renewal would pass them: 1000 due for 10 uses.
    RenewalTotals totals;
    totals.amount = 1000;
    totals.uses = 10;
    totals.empty = false;
    struct Case {
        const char* window;
        std::function<std::unique_ptr<ChargeWindow>()> make;
        bool entriesKept;
    };
    // The recharge charge window for 8001 with 1000 due and 1200 credited and no preset method.
    const Case cases[] = {
        {"TFormjffs2",
         [&] { return std::make_unique<TFormjffs2>(w.services, "8001", "1000", "1200", QString()); }, false},
        {"TFormjffs1", [&] { return std::make_unique<TFormjffs1>(w.services, "8001", totals); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const auto charge = c.make();
        // Returns the typed text where entries are kept and an empty string where they are
        // emptied.
        const auto kept = [&](const char* typed) { return c.entriesKept ? QString(typed) : QString(); };
        charge->amountReceived(PaymentMode::Cash)->setText("1200");
        charge->turnToPage(PaymentMode::Combined);
        EXPECT_EQ(charge->currentMode(), PaymentMode::Combined);
        charge->combinedPart(PaymentMode::Cash)->setText("400");
        charge->combinedPart(PaymentMode::CreditCard)->setText("600");
        charge->turnToPage(PaymentMode::WechatAlipay);
        charge->method()->setCurrentText("支付宝");
        charge->amountReceived(PaymentMode::WechatAlipay)->setText("1000");
        // The due amount is overtyped to check that turning pages never refills it.
        charge->amountDue(PaymentMode::WechatAlipay)->setText("900");

        charge->turnToPage(PaymentMode::Cash);
        EXPECT_EQ(charge->currentMode(), PaymentMode::Cash);
        EXPECT_EQ(charge->modeButton(PaymentMode::Cash)->isChecked(), true);
        EXPECT_EQ(charge->amountReceived(PaymentMode::Cash)->text(), kept("1200"));
        // The change of 1200 − 1000 = 200 survives only where entries are kept.
        EXPECT_EQ(charge->change(PaymentMode::Cash)->text(), kept("200"));
        charge->turnToPage(PaymentMode::Combined);
        EXPECT_EQ(charge->combinedPart(PaymentMode::Cash)->text(), kept("400"));
        EXPECT_EQ(charge->combinedPart(PaymentMode::CreditCard)->text(), kept("600"));
        charge->turnToPage(PaymentMode::WechatAlipay);
        EXPECT_EQ(charge->currentMode(), PaymentMode::WechatAlipay);
        EXPECT_EQ(charge->method()->currentText(), "支付宝");
        EXPECT_EQ(charge->amountReceived(PaymentMode::WechatAlipay)->text(), kept("1000"));
        // Neither refills the amount due.
        EXPECT_EQ(charge->amountDue(PaymentMode::WechatAlipay)->text(), "900");
    }
}

TEST_F(RechargeWindows, LeavingTheRenewalChargeChangesNoCountItem) {
    // 8001 has 2 uses of A before the renewal.
    addCountItem("8001", "A", 2, 100);
    const QStringList before = snapshot();
    answer["TFormxzfwcs2"] = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormxzfwcs2*>(d);
        dialog->service()->setText("A");
        dialog->count()->setText("3");
        dialog->amount()->setText("90");
        dialog->confirmService();
    };
    answer["TFormjcxf"] = [](QDialog* d) {
        auto* r = qobject_cast<TFormjcxf*>(d);
        // addItem opens the item dialog; save opens the charge window, and leaving it leaves the
        // renewal rejected.
        r->addItem();
        r->save();
        EXPECT_EQ(r->result(), QDialog::Rejected);
    };
    answer["TFormjffs1"] = [](QDialog* d) { qobject_cast<TFormjffs1*>(d)->backButton()->click(); };
    press("计次卡续费");
    EXPECT_EQ(opened, QStringList({"TFormjcxf", "TFormxzfwcs2", "TFormjffs1"}));
    // The pending row stays until the next opening empties the list; nothing else moved.
    QStringList after = snapshot();
    // The pending fy_csxhxmb row stays behind, so those rows are dropped before comparing the
    // other tables.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [](const QString& s) { return s.startsWith("fy_csxhxmb:"); }),
                after.end());
    EXPECT_EQ(after, before);
}

} // namespace
