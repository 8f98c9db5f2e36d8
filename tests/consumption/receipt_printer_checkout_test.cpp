/*
 * Runs checkouts against a fake ESC/POS receipt printer and decodes the bytes it received,
 * checking drawer kicks, paper cuts and receipt text. useReceiptPrinter points the test world's
 * settings at the fake device. checkOut confirms the charge window on a payment page, answers the
 * two prompts, and waits for the receipt queue to go idle so the decoded bytes are complete. The
 * tests cover which payment modes open the drawer, that an unreachable printer leaves the checkout
 * committed, the exact 58 mm stored-value layout, and reprinting the last receipt.
 */
#include "consumption_fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include "consumption/checkout_window.h"
#include "consumption/consumption_window.h"
#include "core/session.h"
#include "escpos_decoder.h"
#include "fake_receipt_printer.h"
#include "platform/receipt_printer.h"

namespace {

// The counter's receipts on a thermal printer at the fake printer's address.
void useReceiptPrinter(TestWorld& w, const FakeReceiptPrinter& printer, bool drawer = true) {
    // Every setting is a string. The width picks the 58 mm layout, which the layout test holds to
    // 32 columns.
    w.settings.receipt_mode = "escpos";
    w.settings.receipt_device = printer.address();
    w.settings.receipt_width = "58";
    w.settings.receipt_drawer = drawer ? "true" : "false";
    // The timeout is set on the receipt service, not in the settings; the offline test lowers it.
    w.receipts.setTimeout(2000);
}

// Confirms the checkout on a page, answering Yes to the payment and `print` to the receipt question.
void checkOut(TestWorld& w, TFormjffsxh& charge, PaymentMode mode, bool print) {
    charge.turnToPage(mode);
    // The combined page needs its parts typed: 100 cash plus 8.8 stored value make the 108.8 due.
    if (mode == PaymentMode::Combined) {
        charge.combinedPart(PaymentMode::Cash)->setText("100");
        charge.combinedPart(PaymentMode::StoredValue)->setText("8.8");
    }
    // The first answer confirms the payment and the second decides whether the receipt prints.
    w.prompt.answers << true << print;
    charge.confirm();
    ASSERT_TRUE(charge.settled().has_value()) << w.prompt.last().toStdString();
    // The printer gets its bytes through the receipt queue, so the test waits for it to drain
    // before anything is decoded.
    ASSERT_TRUE(w.receipts.waitForIdle(10000));
}

} // namespace

TEST(ReceiptPrinterCheckout, CashOpensTheDrawerStoredValueDoesNot) {
    const struct {
        PaymentMode mode;
        bool drawer;
        bool print;
        int kicks;
    } cases[] = {
        {PaymentMode::Cash, true, true, 1},        {PaymentMode::Cash, true, false, 1},
        {PaymentMode::Combined, true, false, 1},   {PaymentMode::StoredValue, true, true, 0},
        {PaymentMode::CreditCard, true, false, 0}, {PaymentMode::Cash, false, true, 0},
    };
    for (const auto& c : cases) {
        // Each failure is tagged with mode × 100 + drawer × 10 + print, so mode value 2 with the
        // drawer on and no print reads 210.
        SCOPED_TRACE(int(c.mode) * 100 + c.drawer * 10 + c.print);
        TestWorld w(true);
        FakeReceiptPrinter printer;
        useReceiptPrinter(w, printer, c.drawer);
        addGoods(w, itemMember(w, "8001"), "面部护理");
        TFormjffsxh charge(w.services, settlementFor(itemMember(w, "8001"), Payment{}), "108.8");
        checkOut(w, charge, c.mode, c.print);
        const DecodedReceipt d = decodeEscPos(printer.received());
        EXPECT_TRUE(d.unknown.isEmpty());
        // ESC p is the ESC/POS drawer pulse. In these cases only cash and combined payments send
        // it, and only with the drawer setting on, whether or not the receipt prints.
        EXPECT_EQ(d.count("ESC p 0 25 250"), c.kicks);
        // GS V cuts the paper, once for each printed receipt.
        EXPECT_EQ(d.count("GS V 1"), c.print ? 1 : 0);
        if (c.print) {
            const QString text = d.texts().join('\n');
            // A stored-value receipt must show the card number; the other modes are not required
            // to.
            EXPECT_TRUE(text.contains("8001") || c.mode != PaymentMode::StoredValue);
            EXPECT_TRUE(text.contains("面部护理"));
            EXPECT_TRUE(text.contains("108.80"));
            EXPECT_EQ(d.controls().last(), "GS V 1");
        }
        // No report window opens, and the final prompt is not an error.
        EXPECT_TRUE(w.reports.shown.isEmpty());
        EXPECT_FALSE(w.prompt.shown.last().kind == Prompt::Kind::Error) << w.prompt.last().toStdString();
    }
}

TEST(ReceiptPrinterCheckout, APrinterThatIsOffLeavesTheCheckoutCommitted) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        TestWorld w(true);
        FakeReceiptPrinter answersNothing(FakeReceiptPrinter::Behaviour::Silent);
        w.settings.receipt_mode = "escpos";
        // There are two ways to be off: a fake device that accepts but never answers, or a port
        // with nothing listening.
        w.settings.receipt_device =
            silent ? answersNothing.address() : QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort());
        // A short timeout keeps both failures quick.
        w.receipts.setTimeout(400);
        addGoods(w, itemMember(w, "8001"), "面部护理");
        TFormjffsxh charge(w.services, settlementFor(itemMember(w, "8001"), Payment{}), "108.8");
        checkOut(w, charge, PaymentMode::Cash, true);
        // The checkout stays accepted, and its summary and payment rows are written despite the
        // printer.
        EXPECT_EQ(charge.result(), QDialog::Accepted);
        EXPECT_EQ(w.count("fy_xhhzb"), 1);
        EXPECT_EQ(w.count("fy_sffsb", "bz='消费'"), 1);
        // Each error prompt must open with the receipt-print failure text and close by saying the
        // transaction was saved.
        int failures = 0;
        for (const auto& s : w.prompt.shown)
            if (s.kind == Prompt::Kind::Error) {
                ++failures;
                EXPECT_TRUE(s.text.startsWith("小票打印失败：")) << s.text.toStdString();
                EXPECT_TRUE(s.text.endsWith("，交易已保存。"));
            }
        EXPECT_EQ(failures, 2); // the drawer and the receipt
    }
}

TEST(ReceiptPrinterCheckout, TheStoredValueReceiptOn58mm) {
    TestWorld w(true);
    FakeReceiptPrinter printer;
    useReceiptPrinter(w, printer);
    // A service priced 200 with a ten-character name, so the name has to wrap on narrow paper.
    w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,spbh) "
              "values('服务类','玫瑰精油深层补水护理','mgjy','次',200,0,0,'否','FW099')");
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "玫瑰精油深层补水护理");
    addGoods(w, m, "保湿面霜", "2");
    // Due is 200 × 0.85 + 2 × 180 × 0.95 = 170 + 342 = 512.
    TFormjffsxh charge(w.services, settlementFor(m, Payment{}), "512");
    checkOut(w, charge, PaymentMode::StoredValue, true);
    const DecodedReceipt d = decodeEscPos(printer.received());
    // Fields are padded to 32 columns, and the long name wraps after five wide characters. 688 is
    // 1200 − 512, and the balance is also spelled out in capitals.
    const QStringList expected{
        "            沐岚美容",
        "           消费凭证表",
        "              NO:XH2403050010001",
        "卡号                        8001",
        "日期                    24-03-05",
        "姓名                        张三",
        "金额                      512.00",
        "现余额                       688",
        "原余额                      1200",
        "余额                      人民币",
        "(大写)            陆佰捌拾捌元整",
        "--------------------------------",
        "名称            单价 数量   金额",
        "--------------------------------",
        "玫瑰精油深层  170.00    1 170.00",
        "补水护理",
        "保湿面霜      171.00    2 342.00",
        "--------------------------------",
        "金额小计:                 512.00",
        "收款金额:                 512.00",
        "记帐:admin",
        "（请在“其它设置”中填写电话）",
        "（请在“其它设置”中填写地址）",
        "欢迎再次光临",
    };
    EXPECT_EQ(d.texts(), expected) << d.texts().join("|\n").toStdString();
    for (const auto& line : d.lines)
        EXPECT_LE(printedColumns(line.text), 32) << line.text.toStdString();
    // The first line prints large and the subtotal bold; the bookkeeper line is not bold.
    EXPECT_TRUE(d.lines.at(0).large);
    EXPECT_TRUE(d.lines.at(expected.indexOf("金额小计:                 512.00")).bold);
    EXPECT_FALSE(d.lines.at(expected.indexOf("记帐:admin")).bold);
    EXPECT_EQ(d.controls().last(), "GS V 1");
    // A stored-value payment does not kick the drawer.
    EXPECT_EQ(d.count("ESC p 0 25 250"), 0);
}

TEST(ReceiptPrinterCheckout, TheCounterReprintsItsLastReceipt) {
    TestWorld w(true);
    FakeReceiptPrinter printer;
    useReceiptPrinter(w, printer, false);
    TFormfykh counter(w.services);
    counter.button("重打小票")->click();
    // With nothing printed yet, reprint only prompts and never connects to the printer.
    EXPECT_EQ(w.prompt.last(), "本机还没有打印过小票！");
    EXPECT_EQ(printer.connections(), 0);

    addGoods(w, itemMember(w, "8001"), "面部护理");
    TFormjffsxh charge(w.services, settlementFor(itemMember(w, "8001"), Payment{}), "108.8");
    checkOut(w, charge, PaymentMode::Cash, true);
    counter.button("重打小票")->click();
    ASSERT_TRUE(w.receipts.waitForIdle(10000));
    const DecodedReceipt d = decodeEscPos(printer.received());
    // The original and the reprint each end in a cut, and their two text halves are identical.
    EXPECT_EQ(d.count("GS V 1"), 2);
    const QStringList texts = d.texts();
    ASSERT_EQ(texts.size() % 2, 0);
    EXPECT_EQ(texts.mid(0, texts.size() / 2), texts.mid(texts.size() / 2));
    EXPECT_TRUE(texts.contains("面部护理      108.80    1 108.80"));
}
