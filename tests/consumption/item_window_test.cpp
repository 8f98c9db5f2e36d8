/*
 * Drives the item window and its reversal twin through their public widgets, with the test world's
 * dialog-answer hook and prompt log playing the user. A search adds one match to the shared item
 * list directly; several matches go through the goods picker first. Change and delete act on the
 * grid's selected line. Checkout asks about a missing employee before it opens the charge window.
 * Prices show at the member's discount, so the 128 service appears as 108.8.
 */
#include "consumption_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "consumption/checkout_window.h"
#include "consumption/goods_picker.h"
#include "consumption/item_window.h"

namespace {

ItemWindowMember windowMember(TestWorld& w, const QString& fykh = "8001") {
    // The window's member is the fixture's item member for the card, plus the two strings "1200"
    // and "0" that the window shows beside it.
    return {itemMember(w, fykh), "1200", "0"};
}

} // namespace

TEST(ItemWindow, LayoutOfTheSaleAndTheReversalTwin) {
    TestWorld w(true);
    TFormxzxh items(w.services, windowMember(w));
    EXPECT_EQ(items.objectName(), "TFormxzxh");
    EXPECT_EQ(items.windowTitle(), "消费信息");
    EXPECT_EQ(items.quantityEdit()->text(), "1");
    EXPECT_EQ(items.employeeBox()->count(), 4);
    EXPECT_TRUE(items.employeeBox()->currentText().isEmpty());
    TFormxzxhtk reversal(w.services, windowMember(w));
    EXPECT_EQ(reversal.objectName(), "TFormxzxhtk");
    EXPECT_EQ(reversal.windowTitle(), "消费冲正信息");
}

TEST(ItemWindow, SeveralMatchesOpenThePickerWhichAddsWithItsQuantity) {
    TestWorld w(true);
    TFormxzxh items(w.services, windowMember(w));
    QStringList seen;
    // The picker is answered as a user would: the second of its two matches, quantity 3, then
    // confirm. Its result is handed back as the dialog's outcome.
    w.dialogs.answer = [&](QDialog& d) {
        seen << d.objectName();
        auto* picker = qobject_cast<TFormdcxhspr*>(&d);
        EXPECT_EQ(picker->model()->rowCount(), 2);
        picker->setCurrentRow(1);
        picker->quantity()->setText("3");
        picker->confirm();
        return picker->result();
    };
    items.searchEdit()->setText("护理");
    items.search();
    EXPECT_EQ(seen, QStringList{"TFormdcxhspr"});
    ASSERT_EQ(items.model()->rowCount(), 1);
    EXPECT_EQ(items.model()->value(0, "spmc").toString(), "祛痘护理");
    EXPECT_DOUBLE_EQ(items.model()->value(0, "sl").toDouble(), 3);
    // Three of the chosen goods at 168.3 each give 504.9. A successful add also clears the search
    // box.
    EXPECT_EQ(items.totalLabel()->text(), "504.9");
    EXPECT_TRUE(items.searchEdit()->text().isEmpty());

    items.searchEdit()->setText("没有的东西");
    items.search();
    // A search with no match only prompts; nothing is added to the list.
    EXPECT_EQ(w.prompt.last(), "没有查询到您需要的数据！");

    TFormxzxhtk reversal(w.services, windowMember(w));
    // The reversal window's picker reports a different object name, and this answer just confirms
    // its default row.
    w.dialogs.answer = [&](QDialog& d) {
        seen << d.objectName();
        auto* picker = qobject_cast<TFormdcxhspr*>(&d);
        picker->confirm();
        return picker->result();
    };
    reversal.searchEdit()->setText("护理");
    reversal.search();
    EXPECT_EQ(seen.last(), "TFormdcxhsp");
    // After both windows have added their picks, the list table holds two lines matching this
    // filter.
    EXPECT_EQ(w.count("fy_xhmxlsb", "cbje<=0 and sftsjl='否'"), 2);
}

TEST(ItemWindow, ChangeAndDeleteWorkOnTheSelectedLineAndNothingWithoutLines) {
    TestWorld w(true);
    TFormxzxh items(w.services, windowMember(w));
    // With an empty list, change and delete do nothing, not even prompt.
    items.priceEdit()->setText("10");
    items.button("修改")->click();
    items.button("删除")->click();
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    items.searchEdit()->setText("FW001");
    items.search();
    items.searchEdit()->setText("CP001");
    items.search();
    ASSERT_EQ(items.model()->rowCount(), 2);
    // Selecting a line copies its quantity and list price into the edits; row 0 is the service
    // listed at 128.
    items.selectLine(0);
    EXPECT_EQ(items.quantityEdit()->text(), "1");
    EXPECT_EQ(items.priceEdit()->text(), "128");
    items.priceEdit()->clear();
    items.button("修改")->click();
    EXPECT_EQ(w.prompt.last(), "修改消费单价不能为空");
    items.quantityEdit()->setText("2");
    items.priceEdit()->setText("100");
    items.button("修改")->click();
    // The changed line is 2 × 100 at the member's 0.85 service rate, which is 170. The quantity
    // edit then resets to 1 and the selection stays on row 0.
    EXPECT_DOUBLE_EQ(items.model()->value(0, "hjje").toDouble(), 170);
    EXPECT_EQ(items.quantityEdit()->text(), "1");
    EXPECT_EQ(items.grid()->currentIndex().row(), 0);
    // The total is 170 plus the product line at 171 (180 × 0.95).
    EXPECT_EQ(items.totalLabel()->text(), "341");

    items.grid()->setCurrentIndex(items.model()->index(1, 1));
    items.button("删除")->click();
    ASSERT_EQ(items.model()->rowCount(), 1);
    EXPECT_EQ(items.model()->value(0, "spmc").toString(), "面部护理");
    // Deleting the product line leaves only the 170 service, which the amount edit now shows.
    EXPECT_EQ(items.amountEdit()->text(), "170");
}

TEST(ItemWindow, CheckoutAsksForAnEmployeeAndClosesWithTheChargeWindow) {
    TestWorld w(true);
    TFormxzxh items(w.services, windowMember(w));
    items.searchEdit()->setText("FW001");
    items.search();
    // Declining the empty-employee question stops the checkout before any charge window opens.
    w.prompt.answers << false;
    items.checkout();
    EXPECT_EQ(w.prompt.last(), "服务员工为空，您确定要保存吗？");

    int charges = 0;
    w.dialogs.answer = [&](QDialog& d) {
        ++charges;
        auto* charge = qobject_cast<TFormjffsxh*>(&d);
        // The stored-value page is offered the lines' total, 128 × 0.85 = 108.8. Backing out then
        // rejects the charge window.
        EXPECT_EQ(charge->amountDue(PaymentMode::StoredValue)->text(), "108.8");
        charge->backButton()->click();
        return charge->result();
    };
    w.prompt.answers << true;
    items.checkout();
    EXPECT_EQ(charges, 1);
    // Cancelling the charge also rejects the item window, so nothing is settled.
    EXPECT_EQ(items.result(), QDialog::Rejected);
    // The lines stay unpaid until the counter empties the list for its next operation.
    EXPECT_EQ(w.count("fy_xhmxlsb"), 1);
    EXPECT_EQ(w.count("fy_xhhzb"), 0);
}
