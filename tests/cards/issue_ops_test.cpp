/*
 * Tests card issue against the test world. checkCardIssue validates a new member's fields and
 * works out the amount due. issueCard repeats those checks and checks the payment. It then writes
 * the payment, deposit, card and loss record, and moves pending count items to their kept table,
 * all or nothing. Parameterised suites cover each payment mode's columns and remark and each
 * refused field. Smaller tests cover serials, the deposit bonus ratio, the birthday format, and
 * the level and scheme lookups.
 */
#include "cards/issue/card_issue_ops.h"
#include "cards/issue/count_item_ops.h"
#include "core/money.h"
#include "issue_support.h"
#include "platform/password_hash.h"
#include <limits>

#include <gtest/gtest.h>

namespace {

// Expects exactly one row. With none it still returns an empty Row, so the calling test goes on
// and reports every mismatch.
Row onlyRow(TestWorld& w, const QString& sql, const Params& p = {}) {
    const QList<Row> rows = w.db.rows(sql, p);
    EXPECT_EQ(rows.size(), 1) << sql.toStdString();
    return rows.value(0);
}

} // namespace

TEST(CardIssue, WorkedExampleWritesPaymentCountItemsDepositCardAndLossRecord) {
    TestWorld w(true);
    // A pending count item of 10 uses, worth 500, for card 9001.
    addPending(w, "9001", "面部护理", "10", "500");
    const MemberFields f = newMember();
    const auto checked = checkCardIssue(w.services, f);
    ASSERT_TRUE(checked.ok()) << checked.message().toStdString();
    // The amount due of 1500 is the card's 1000 deposit plus the 500 of pending count items.
    EXPECT_EQ(shortestText(checked->amountDue()), "1500");

    const auto issued = issueCard(w.services, f, cashPayment(1500));
    ASSERT_TRUE(issued.ok()) << issued.message().toStdString();
    // Only the serial's prefix is fixed; the payment and deposit rows must carry the same serial.
    EXPECT_TRUE(issued->serial.startsWith("BK240305001"));

    const Row pay = onlyRow(w, "select * from fy_sffsb where fykh='9001'");
    EXPECT_EQ(pay["jylsh"].toString(), issued->serial);
    EXPECT_EQ(pay["sffs"].toString(), "现金");
    EXPECT_DOUBLE_EQ(pay["sfje"].toDouble(), 1500);
    EXPECT_DOUBLE_EQ(pay["xsje"].toDouble(), 1500);
    EXPECT_EQ(pay["bz"].toString(), "充值");
    EXPECT_EQ(pay["czy"].toString(), "admin");
    EXPECT_EQ(dbDate(pay["drq"]), QDate(2024, 3, 5));

    const Row dep = onlyRow(w, "select * from fy_czb where fykh='9001'");
    EXPECT_EQ(dep["jylsh"].toString(), issued->serial);
    EXPECT_DOUBLE_EQ(dep["ckje"].toDouble(), 1500);
    // Spendable is 1200, which spendableForDeposit also gives for a 1000 deposit under 充值送两成. The
    // deposit row's ckje and xye hold the full 1500, count items included.
    EXPECT_DOUBLE_EQ(dep["kxhje"].toDouble(), 1200);
    EXPECT_DOUBLE_EQ(dep["yye"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(dep["xye"].toDouble(), 1500);
    EXPECT_EQ(dep["ckbz"].toString(), "办卡充值");
    EXPECT_EQ(dep["fkfs"].toString(), "现金");
    EXPECT_EQ(dep["bzsm"].toString(), "办卡充值1500元包括次数充值500元");
    EXPECT_EQ(dep["yhfssm"].toString(), "可消费金额=所付金额X1.2");
    EXPECT_EQ(dep["pyzjh"].toString(), "ls");
    EXPECT_EQ(dep["cphm"].toString(), "13900000009");
    EXPECT_EQ(dep["ppxh"].toString(), "瑜伽");

    // The pending item moves to the kept table under a serial of its own, which leaves the pending
    // table empty.
    const Row item = onlyRow(w, "select * from fy_csxhxmb_bak where fykh='9001'");
    EXPECT_EQ(item["fwmc"].toString(), "面部护理");
    EXPECT_DOUBLE_EQ(item["kycs"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(item["bcjf"].toDouble(), 500);
    EXPECT_TRUE(item["jylsh"].toString().startsWith("CS"));
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);

    const Row card = onlyRow(w, "select * from fy_khkhb where fykh='9001'");
    EXPECT_DOUBLE_EQ(card["ycs"].toDouble(), 10);
    // The card holds only the 1000 deposit; its 10 uses come from the count item.
    EXPECT_DOUBLE_EQ(card["ckje"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(card["kxhje"].toDouble(), 1200);
    EXPECT_DOUBLE_EQ(card["fyjf"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(card["fyzk"].toDouble(), 0.85);
    EXPECT_EQ(card["sfky"].toString(), "是");
    // PostgreSQL folds the column's name to lower case.
    EXPECT_EQ(card[w.onPostgres() ? "sfzzsj" : "Sfzzsj"].toString(), "是");
    EXPECT_EQ(card["xslc"].toString(), "0");
    EXPECT_TRUE(card["yxrq"].isNull());
    EXPECT_EQ(dbDate(card["drq"]), QDate(2024, 3, 5));
    EXPECT_EQ(card["csrq"].toString(), "05-20");
    // No password stores none: the counter asks nothing and checks no hash.
    EXPECT_EQ(card["fymm"].toString(), "");

    // A new card starts with a loss record marked 否 and no loss date.
    const Row loss = onlyRow(w, "select * from fy_gsb where fykh='9001'");
    EXPECT_EQ(loss["gsbz"].toString(), "否");
    EXPECT_TRUE(loss["gsrq"].isNull());
}

TEST(CardIssue, PasswordIsStoredHashedAndValidityDateKept) {
    TestWorld w(true);
    MemberFields f = newMember();
    // Matching password and confirmation are stored as a hash that verifyPassword accepts for 1234
    // and rejects for an empty text.
    f.password = f.confirmation = "1234";
    f.hasValidity = true;
    f.yxrq = "2025-03-05";
    f.fyjf = "30";
    ASSERT_TRUE(issueCard(w.services, f, cashPayment(1000)).ok());
    const Row card = *w.db.row("select fymm, yxrq, fyjf from fy_khkhb where fykh='9001'");
    EXPECT_NE(card["fymm"].toString(), "1234");
    EXPECT_TRUE(verifyPassword(card["fymm"].toString(), "1234"));
    EXPECT_FALSE(verifyPassword(card["fymm"].toString(), ""));
    EXPECT_EQ(dbDate(card["yxrq"]), QDate(2025, 3, 5));
    EXPECT_DOUBLE_EQ(card["fyjf"].toDouble(), 30);
}

// One payment mode's expected payment-row columns, with the cash-like, stored, credit and voucher
// parts, plus the deposit remark.
struct ModeCase {
    const char* name;
    Payment payment;
    const char* sffs;
    double xsje, czkxhje, xykxhje, djjxhje;
    const char* remark; // with 500 of count items pending
};

// Prints the case name in failure messages.
std::ostream& operator<<(std::ostream& os, const ModeCase& c) {
    return os << c.name;
}

// The typed text is kept in dueText while due holds its parsed value, so a test can alter due
// alone.
Payment pay(PaymentMode mode, const QString& due, const QString& method = {}) {
    Payment p;
    p.mode = mode;
    p.dueText = due;
    p.due = due.toDouble();
    p.method = method;
    return p;
}

// Builds a combined payment due 1500.00 from its four parts. Whether the parts add up is left to
// the caller.
Payment combined(double cash, double stored, double credit, double voucher) {
    Payment p = pay(PaymentMode::Combined, "1500.00");
    p.cashPart = cash;
    p.storedPart = stored;
    p.creditPart = credit;
    p.voucherPart = voucher;
    return p;
}

class PaymentModeColumns : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PaymentModeColumns, WritesTheModesOwnPartsAndRemark) {
    const ModeCase& c = GetParam();
    TestWorld w(true);
    addPending(w, "9001", "面部护理", "10", "500");
    const auto issued = issueCard(w.services, newMember(), c.payment);
    ASSERT_TRUE(issued.ok()) << issued.message().toStdString();
    const Row p = *w.db.row("select * from fy_sffsb where fykh='9001'");
    EXPECT_EQ(p["sffs"].toString(), QString::fromUtf8(c.sffs));
    // Every mode records 1500 paid; only the split over the four part columns differs.
    EXPECT_DOUBLE_EQ(p["sfje"].toDouble(), 1500);
    EXPECT_DOUBLE_EQ(p["xsje"].toDouble(), c.xsje);
    EXPECT_DOUBLE_EQ(p["czkxhje"].toDouble(), c.czkxhje);
    EXPECT_DOUBLE_EQ(p["xykxhje"].toDouble(), c.xykxhje);
    EXPECT_DOUBLE_EQ(p["djjxhje"].toDouble(), c.djjxhje);
    const Row d = *w.db.row("select * from fy_czb where fykh='9001'");
    EXPECT_EQ(d["fkfs"].toString(), QString::fromUtf8(c.sffs));
    EXPECT_EQ(d["bzsm"].toString(), QString::fromUtf8(c.remark));
    EXPECT_DOUBLE_EQ(d["xye"].toDouble(), 1500);
}

// Cash, WeChat and Alipay put the whole 1500 in xsje and use the 包括次数充值 remark. Credit card,
// voucher and combined use the 消费收费 remark. Combined splits 500 cash, 600 credit and 400 voucher,
// which sum to 1500.
INSTANTIATE_TEST_SUITE_P(
    Modes, PaymentModeColumns,
    ::testing::Values(
        ModeCase{"cash", pay(PaymentMode::Cash, "1500"), "现金", 1500, 0, 0, 0,
                 "办卡充值1500元包括次数充值500元"},
        // The amount is written into the remark as it was typed, except for the combined payment.
        ModeCase{"cash_typed_decimals", pay(PaymentMode::Cash, "1500.00"), "现金", 1500, 0, 0, 0,
                 "办卡充值1500.00元包括次数充值500元"},
        ModeCase{"credit", pay(PaymentMode::CreditCard, "1500"), "信用卡", 0, 0, 1500, 0,
                 "办卡充值1500元消费收费500元"},
        ModeCase{"voucher", pay(PaymentMode::Voucher, "1500"), "代金卷", 0, 0, 0, 1500,
                 "办卡充值1500元消费收费500元"},
        ModeCase{"wechat", pay(PaymentMode::WechatAlipay, "1500", "微信"), "微信", 1500, 0, 0, 0,
                 "办卡充值1500元包括次数充值500元"},
        ModeCase{"alipay", pay(PaymentMode::WechatAlipay, "1500", "支付宝"), "支付宝", 1500, 0, 0, 0,
                 "办卡充值1500元包括次数充值500元"},
        ModeCase{"combined", combined(500, 0, 600, 400), "联合结帐", 500, 0, 600, 400,
                 "办卡充值1500元消费收费500元"}),
    [](const auto& info) { return std::string(info.param.name); });

// A payment that cannot be settled is refused before anything is written, whatever window built it.
TEST(CardIssue, UnsoundPaymentsAreRefusedAndWriteNothing) {
    struct Case {
        const char* name;
        Payment payment;
        const char* message;
    };
    // Each unsound payment starts as a sound one with a single thing broken.
    Payment negative = cashPayment(-500);
    Payment notFinite = cashPayment(1500);
    notFinite.due = std::numeric_limits<double>::quiet_NaN();
    Payment tooFine = cashPayment(1500);
    // 1500.005 carries a fraction of a cent and is refused with the same message as NaN.
    tooFine.due = 1500.005;
    Payment noMethod = pay(PaymentMode::WechatAlipay, "1500", "");
    // stored_part sums to 1500 but is refused for its stored part. parts_short sums to only 1400.
    // negative_part reaches 1500 only through a -100 part.
    for (const Case& c :
         {Case{"negative", negative, "金额不能为负数！"}, Case{"nan", notFinite, "金额不是有效的金额！"},
          Case{"fraction_of_a_cent", tooFine, "金额不是有效的金额！"},
          // The card does not exist yet, so nothing can come from its stored value.
          Case{"stored_part", combined(500, 300, 600, 100), "办卡不能使用储值卡付款！"},
          Case{"parts_short", combined(500, 0, 600, 300), "联合结帐各项付款之和必须等于应收金额！"},
          Case{"negative_part", combined(1600, 0, 0, -100), "金额不能为负数！"},
          Case{"no_method", noMethod, "支付方式不能为空！"}}) {
        // A fresh world for each case, so each count compares against an untouched store.
        TestWorld w(true);
        const int before = w.count("fy_sffsb") + w.count("fy_czb") + w.count("fy_khkhb");
        const auto issued = issueCard(w.services, newMember(), c.payment);
        ASSERT_FALSE(issued.ok()) << c.name;
        EXPECT_EQ(issued.message(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(w.count("fy_sffsb") + w.count("fy_czb") + w.count("fy_khkhb"), before) << c.name;
    }
}

TEST(CardIssue, CombinedRemarkWithoutCountItemsHasNoCountPart) {
    TestWorld w(true);
    // Without pending count items the combined remark ends after the deposit, and the card gets 0
    // uses.
    ASSERT_TRUE(issueCard(w.services, newMember(), combined(500, 0, 600, 400)).ok());
    EXPECT_EQ(w.scalar("select bzsm from fy_czb where fykh='9001'").toString(), "办卡充值1500元");
    EXPECT_EQ(w.count("fy_csxhxmb_bak", "fykh='9001'"), 0);
    EXPECT_DOUBLE_EQ(w.scalar("select ycs from fy_khkhb where fykh='9001'").toDouble(), 0);
}

TEST(CardIssue, CountItemsOfSeveralServicesRaiseUsesByTheirSum) {
    TestWorld w(true);
    // Two services' items: 4 + 6 = 10 uses and 300 + 200 = 500, so 1000 + 500 = 1500 is due.
    addPending(w, "9001", "面部护理", "4", "300");
    addPending(w, "9001", "精油按摩", "6", "200");
    const auto checked = checkCardIssue(w.services, newMember());
    ASSERT_TRUE(checked.ok());
    EXPECT_DOUBLE_EQ(checked->amountDue(), 1500);
    EXPECT_DOUBLE_EQ(checked->countTotal, 10);
    ASSERT_TRUE(issueCard(w.services, newMember(), cashPayment(1500)).ok());
    EXPECT_DOUBLE_EQ(w.scalar("select ycs from fy_khkhb where fykh='9001'").toDouble(), 10);
    // Each pending item becomes its own kept row.
    EXPECT_EQ(w.count("fy_csxhxmb_bak", "fykh='9001'"), 2);
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
}

TEST(CardIssue, CountItemsGoToTheIssuedCardEvenWhenTheNumberWasRetyped) {
    TestWorld w(true);
    addPending(w, "900", "面部护理", "10", "500"); // added while the number was still being typed
    // The item added under 900 is written under the issued 9001 with the member's name, and
    // nothing stays under 900.
    ASSERT_TRUE(issueCard(w.services, newMember("9001"), cashPayment(1500)).ok());
    EXPECT_EQ(w.count("fy_csxhxmb_bak", "fykh='9001' and fyxm='李四'"), 1);
    EXPECT_EQ(w.count("fy_csxhxmb_bak", "fykh='900'"), 0);
}

// One refused change to the member fields, with the expected message and the field the refusal
// points at.
struct RefusalCase {
    const char* name;
    std::function<void(MemberFields&)> change;
    const char* message;
    const char* field;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) {
    return os << c.name;
}

class CardIssueChecks : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CardIssueChecks, RefuseBeforeAnyPaymentAndWriteNothing) {
    const RefusalCase& c = GetParam();
    TestWorld w(true);
    MemberFields f = newMember();
    c.change(f);
    // The check alone already names the field, before any payment is asked for.
    const auto checked = checkCardIssue(w.services, f);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.message(), QString::fromUtf8(c.message));
    EXPECT_EQ(checked.field(), QString::fromUtf8(c.field));
    // The settlement refuses the same way and writes nothing.
    const int before = w.count("fy_sffsb") + w.count("fy_czb") + w.count("fy_khkhb") + w.count("fy_gsb");
    const auto issued = issueCard(w.services, f, cashPayment(1000));
    ASSERT_FALSE(issued.ok());
    EXPECT_EQ(issued.message(), QString::fromUtf8(c.message));
    EXPECT_EQ(w.count("fy_sffsb") + w.count("fy_czb") + w.count("fy_khkhb") + w.count("fy_gsb"), before);
}

// unknown_level shares the empty-level message, and passwords_differ shares the empty-passwords
// message. Amounts are refused when negative, in exponent form, with three decimals or infinite.
// Card numbers are trimmed before the blank and duplicate checks, and more than 50 characters is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Checks, CardIssueChecks,
    ::testing::Values(
        RefusalCase{"no_card", [](MemberFields& f) { f.fykh.clear(); }, "会员卡号不能为空！", "fykh"},
        RefusalCase{"no_level", [](MemberFields& f) { f.fydj.clear(); }, "会员等级不能为空！", "fydj"},
        RefusalCase{"passwords_differ",
                    [](MemberFields& f) {
                        f.password = "1";
                        f.confirmation = "2";
                    },
                    "会员密码和确认密码不能为空！", "password"},
        RefusalCase{"no_deposit", [](MemberFields& f) { f.ckje.clear(); }, "储值金额不能为空！", "ckje"},
        RefusalCase{"no_spendable", [](MemberFields& f) { f.kxhje.clear(); }, "可消费金额不能为空！",
                    "kxhje"},
        RefusalCase{"unknown_level", [](MemberFields& f) { f.fydj = "银卡"; }, "会员等级不能为空！", "fydj"},
        RefusalCase{"existing_card", [](MemberFields& f) { f.fykh = "8001"; }, "存在相同会员卡号不能保存！",
                    "fykh"},
        RefusalCase{"bad_deposit", [](MemberFields& f) { f.ckje = "1.2.3"; }, "储值金额不是有效的金额：1.2.3",
                    "ckje"},
        RefusalCase{"bad_spendable", [](MemberFields& f) { f.kxhje = "12..0"; },
                    "可消费金额不是有效的金额：12..0", "kxhje"},
        RefusalCase{"bad_points", [](MemberFields& f) { f.fyjf = "."; }, "会员积分不是有效的数字：.", "fyjf"},
        RefusalCase{"negative_deposit", [](MemberFields& f) { f.ckje = "-500"; },
                    "储值金额不是有效的金额：-500", "ckje"},
        RefusalCase{"negative_spendable", [](MemberFields& f) { f.kxhje = "-500"; },
                    "可消费金额不是有效的金额：-500", "kxhje"},
        RefusalCase{"exponent", [](MemberFields& f) { f.kxhje = "1e-9"; }, "可消费金额不是有效的金额：1e-9",
                    "kxhje"},
        RefusalCase{"three_decimals", [](MemberFields& f) { f.ckje = "0.005"; },
                    "储值金额不是有效的金额：0.005", "ckje"},
        RefusalCase{"infinite", [](MemberFields& f) { f.ckje = "inf"; }, "储值金额不是有效的金额：inf",
                    "ckje"},
        RefusalCase{"blank_card_number", [](MemberFields& f) { f.fykh = "   "; }, "会员卡号不能为空！",
                    "fykh"},
        RefusalCase{"card_number_too_long", [](MemberFields& f) { f.fykh = QString(51, '1'); },
                    "会员卡号不能超过50个字符！", "fykh"},
        RefusalCase{"existing_card_with_spaces", [](MemberFields& f) { f.fykh = " 8001 "; },
                    "存在相同会员卡号不能保存！", "fykh"},
        RefusalCase{"not_a_birthday", [](MemberFields& f) { f.csrq = "02-30"; },
                    "生日格式不对，格式如下：月-日 03-20", "csrq"},
        RefusalCase{"validity_ticked_without_date", [](MemberFields& f) { f.hasValidity = true; },
                    "有效日期不是有效的日期：", "yxrq"},
        RefusalCase{"bad_validity",
                    [](MemberFields& f) {
                        f.hasValidity = true;
                        f.yxrq = "2024-02-30";
                    },
                    "有效日期不是有效的日期：2024-02-30", "yxrq"},
        RefusalCase{"bad_join_date", [](MemberFields& f) { f.drq = "2024/03/05"; },
                    "加入日期不是有效的日期：2024/03/05", "drq"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two empty passwords count as matching, and empty points are accepted.
TEST(CardIssue, TwoEmptyPasswordsAndEmptyPointsPass) {
    TestWorld w(true);
    MemberFields f = newMember();
    f.fyjf.clear();
    EXPECT_TRUE(checkCardIssue(w.services, f).ok());
}

TEST(CardIssue, AFreedNumberWithALeftoverLossRecordIsIssuedAgain) {
    TestWorld w(true);
    // A loss record left under 9001 by an earlier card, marked 是.
    w.db.exec("insert into fy_gsb(fykh,fyxm,gsbz) values('9001','旧','是')");
    const auto issued = issueCard(w.services, newMember(), cashPayment(1000));
    ASSERT_TRUE(issued.ok()) << issued.message().toStdString();
    // The issue reuses that row instead of adding a second one, and resets its mark to 否.
    EXPECT_EQ(w.count("fy_gsb", "fykh='9001'"), 1);
    EXPECT_EQ(w.scalar("select gsbz from fy_gsb where fykh='9001'").toString(), "否");
}

TEST(CardIssue, TypedValuesAreStoredTrimmedAndNormalized) {
    TestWorld w(true);
    MemberFields f = newMember();
    f.fykh = "  9001 ";
    // Short month-day and date texts are padded: 3-9 is stored as 03-09, and 2024-3-5 is read as
    // 2024-03-05.
    f.csrq = "3-9";
    f.drq = "2024-3-5";
    f.hasValidity = true;
    f.yxrq = "2025-1-31";
    ASSERT_TRUE(issueCard(w.services, f, cashPayment(1000)).ok());
    const Row card = onlyRow(w, "select * from fy_khkhb where fykh='9001'");
    EXPECT_EQ(card["csrq"].toString(), "03-09");
    EXPECT_EQ(dbDate(card["drq"]), QDate(2024, 3, 5));
    EXPECT_EQ(dbDate(card["yxrq"]), QDate(2025, 1, 31));
}

TEST(CardIssue, FailureRaisedByTheDatabaseMidwayWritesNothing) {
    TestWorld w(true);
    addPending(w, "9001", "面部护理", "10", "500");
    // Inserting the card fails partway through the issue, and the returned message carries the
    // store's error text.
    w.refuseWrites("fy_khkhb", "insert");
    const int payments = w.count("fy_sffsb");
    const int deposits = w.count("fy_czb");
    const auto issued = issueCard(w.services, newMember(), cashPayment(1500));
    ASSERT_FALSE(issued.ok());
    EXPECT_TRUE(issued.message().contains("disk full"));
    EXPECT_EQ(w.count("fy_sffsb"), payments);
    EXPECT_EQ(w.count("fy_czb"), deposits);
    EXPECT_EQ(w.count("fy_csxhxmb_bak", "fykh='9001'"), 0);
    // The pending item is still pending, so the same issue can be tried again.
    EXPECT_EQ(w.count("fy_csxhxmb"), 1);
}

TEST(CardIssue, SecondIssueOfTheDayTakesTheNextSerial) {
    TestWorld w(true);
    const auto first = issueCard(w.services, newMember("9001"), cashPayment(1000));
    const auto second = issueCard(w.services, newMember("9002"), cashPayment(1000));
    ASSERT_TRUE(first.ok() && second.ok());
    // The second issue of the same day gets a different serial, and its payment row carries that
    // serial.
    EXPECT_NE(first->serial, second->serial);
    EXPECT_EQ(w.scalar("select jylsh from fy_sffsb where fykh='9002'").toString(), second->serial);
}

TEST(DepositBonus, SpendableIsDepositTimesTheSchemesRatio) {
    TestWorld w(true);
    // Adds a second scheme with ratio 1.1.
    w.db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,yhsm) values('送一成','存款优惠',1.1,'')");
    EXPECT_EQ(spendableForDeposit(w.db, "充值送两成", "1000"), QString("1200"));
    EXPECT_EQ(spendableForDeposit(w.db, "送一成", "1000"), QString("1100"));
    // 82.59 × 1.2 = 99.108, which gives 99.11 at two decimals.
    EXPECT_EQ(spendableForDeposit(w.db, "充值送两成", "82.59"), QString("99.11"));
    // An unknown scheme gives 0, while an empty scheme or an empty or unparsable deposit gives no
    // value at all.
    EXPECT_EQ(spendableForDeposit(w.db, "没有这个", "1000"), QString("0"));
    EXPECT_EQ(spendableForDeposit(w.db, "", "1000"), std::nullopt);
    EXPECT_EQ(spendableForDeposit(w.db, "送一成", ""), std::nullopt);
    EXPECT_EQ(spendableForDeposit(w.db, "送一成", "1.2.3"), std::nullopt);
}

TEST(MemberFieldRules, BirthdayMustBeARealMonthAndDayWhenGiven) {
    // Month and day may each have one or two digits. 02-29 passes because there is no year to
    // check against, 02-30 and 04-31 do not exist, and 003-09 or text without a dash is refused.
    for (const auto& [text, ok] : std::vector<std::pair<QString, bool>>{{"", true},
                                                                        {"03-09", true},
                                                                        {"3-9", true},
                                                                        {"02-29", true},
                                                                        {"12-31", true},
                                                                        {"02-30", false},
                                                                        {"13-01", false},
                                                                        {"00-10", false},
                                                                        {"04-31", false},
                                                                        {"003-09", false},
                                                                        {"0309", false}})
        EXPECT_EQ(birthdayFormatOk(text), ok) << text.toStdString();
}

TEST(MemberFieldRules, LevelDiscountAndSchemeNote) {
    TestWorld w(true);
    EXPECT_EQ(levelDiscountText(w.db, "金卡"), "0.85");
    // A level that is not set up gives an empty discount, and an empty scheme below gives an empty
    // note.
    EXPECT_EQ(levelDiscountText(w.db, "银卡"), "");
    EXPECT_EQ(schemeNote(w.db, "充值送两成"), "可消费金额=所付金额X1.2");
    EXPECT_EQ(schemeNote(w.db, ""), "");
    EXPECT_EQ(levelNames(w.db).first(), "无卡客户");
    EXPECT_TRUE(schemeNames(w.db).contains("充值送两成"));
}
