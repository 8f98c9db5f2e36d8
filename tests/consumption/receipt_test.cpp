/*
 * Checks the pieces that build the printed consumption receipt: name wrapping by GBK byte width,
 * amount formatting, and the page layout for a stored-value checkout compared with other payment
 * modes. The layout tests settle a real checkout, build the receipt document from its voucher
 * number, lay it out, and look for expected strings among the first page's texts.
 */
#include "consumption_fixture.h"

#include "consumption/consumption_receipt.h"
#include "core/session.h"

TEST(Receipt, GoodsNamesWrapAtTenGbkBytes) {
    // A Chinese character counts as two GBK bytes and ASCII as one, so the break goes in after ten
    // bytes. That means five wide characters, ten letters, or two letters plus four wide
    // characters; an empty name stays empty.
    const std::pair<QString, QString> cases[] = {
        {"面部护理", "面部护理"},         {"玫瑰精油深层补水护理", "玫瑰精油深\r层补水护理"},
        {"ABCDEFGHIJK", "ABCDEFGHIJ\rK"}, {"ab精华液面霜", "ab精华液面\r霜"},
        {"精华液ABCDE", "精华液ABCD\rE"}, {"", ""},
    };
    for (const auto& [name, wrapped] : cases)
        EXPECT_EQ(wrapGbkName(name), wrapped) << name.toStdString();
}

TEST(Receipt, AmountsHaveTwoIntegerDigitsAndTwoDecimals) {
    // The integer part is padded to two digits with any minus sign kept in front; longer integers
    // are left as they are.
    EXPECT_EQ(receiptAmount(5), "05.00");
    EXPECT_EQ(receiptAmount(0.5), "00.50");
    EXPECT_EQ(receiptAmount(160), "160.00");
    EXPECT_EQ(receiptAmount(-3), "-03.00");
}

TEST(Receipt, StoredValueLayoutShowsTheBalanceInCapitals) {
    TestWorld w(true);
    w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,spbh) "
              "values('服务类','玫瑰精油深层补水护理','mgjy','次',200,0,0,'否','FW099')");
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "玫瑰精油深层补水护理");
    addGoods(w, m, "保湿面霜", "2");
    // 512 is the discounted total of the two lines, all of it paid from stored value.
    const auto out = settleCheckout(w.services, settlementFor(m, payment(PaymentMode::StoredValue, 512)));
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    const auto doc = consumptionReceipt(w.services, out->pzhm);
    ASSERT_TRUE(doc.ok());
    const ReportLayout layout = layoutReport(doc.value());
    ASSERT_EQ(layout.pageCount(), 1);
    const QStringList texts = layout.pageTexts(0);
    for (const char* expected : {"沐岚美容",
                                 "消费凭证表",
                                 "NO:XH2403050010001",
                                 " 卡号",
                                 "8001",
                                 "日期",
                                 "24-03-05",
                                 "姓名",
                                 "张三",
                                 "金额",
                                 "512.00",
                                 "现余额",
                                 "688",
                                 "原余额",
                                 "1200",
                                 "人民币",
                                 "(大写)",
                                 "陆佰捌拾捌元整",
                                 "名称",
                                 "单价",
                                 "数量",
                                 "玫瑰精油深\n层补水护理",
                                 "170.00",
                                 "342.00",
                                 "保湿面霜",
                                 "171.00",
                                 "2",
                                 "金额小计:512.00",
                                 "收款金额:512.00",
                                 "记帐:admin"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // The stored-value receipt uses a B5 page and leaves the left margin unset.
    EXPECT_EQ(doc->pageSize.id(), QPageSize::B5);
    EXPECT_FALSE(doc->leftMarginMm.has_value());
}

TEST(Receipt, OtherModesPrintWithoutTheMemberBoxAndWithThePrintTime) {
    TestWorld w(true);
    // The session's left margin reaches the document for this payment mode, as 7.0 mm.
    w.session.receiptLeftMargin = 7;
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    // Paying 100 against a 108.8 total prints both figures: the subtotal and the amount received.
    const auto out = settleCheckout(w.services, settlementFor(m, payment(PaymentMode::WechatAlipay, 100)));
    ASSERT_TRUE(out.ok());
    const auto doc = consumptionReceipt(w.services, out->pzhm);
    ASSERT_TRUE(doc.ok());
    const QStringList texts = layoutReport(doc.value()).pageTexts(0);
    // These modes print no balance box and no capitals; the print time appears instead.
    EXPECT_FALSE(texts.contains("现余额"));
    EXPECT_FALSE(texts.contains("(大写)"));
    for (const char* expected : {"消费凭证表", "面部护理", "108.80", "记帐:admin", "金额小计:108.80",
                                 "收款金额:100.00", "2024-03-05 10:00:00", "欢迎再次光临"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(doc->leftMarginMm, 7.0);
}
