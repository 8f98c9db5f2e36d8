/*
 * Feeds each money and quantity operation input that no window would send, and checks both the
 * refusal text and that the store did not move. A table of named cases runs through one
 * parameterised test. Each case may first prepare the store, then calls a helper that stages lines
 * or fields and returns either the operation's message or an accepted marker. A snapshot of row
 * counts, card sums and stock taken before the call must equal one taken after. A last test shows
 * that the bounds themselves are accepted.
 */
#include "consumption_fixture.h"

#include <cmath>
#include <functional>

#include "cards/deposits/recharge_ops.h"
#include "cards/issue_support.h"
#include "core/session.h"

// The operations are the program's boundary: whatever a window (or another front end) hands
// them, they refuse what the counter would never send, with a message naming the field, and
// write nothing.

namespace {

// Every business table an operation below could write, with the money it moves.
QList<double> storeState(TestWorld& w) {
    // Row counts come first, then the card-column sums, then total stock, so two snapshots compare
    // position by position.
    QList<double> out;
    for (const char* t :
         {"fy_sffsb", "fy_czb", "fy_xhhzb", "fy_xhmxb", "fy_khkhb", "fy_zdzjeb", "fy_csxhxmb_bak"})
        out << w.count(QString::fromLatin1(t));
    for (const char* c : {"kxhje", "fyjf", "ljxhje", "bcyjedh"})
        out << w.scalar(QString("select sum(%1) from fy_khkhb").arg(QLatin1String(c))).toDouble();
    out << w.scalar("select sum(spsl) from fy_spmcszb").toDouble();
    return out;
}

// Builds a cash payment for due. A non-empty typed value replaces the text the counter would show,
// so a case can make the text and the number disagree.
Payment cash(double due, const QString& typed = {}) {
    Payment p = payment(PaymentMode::Cash, due);
    if (!typed.isEmpty()) p.dueText = typed;
    return p;
}

// One row of the table. The name becomes the test's suffix and its printed form, and message is
// the exact refusal text, compared as UTF-8.
struct BoundaryCase {
    const char* name;
    // Runs the operation, after adding what it needs to the screen's lists or settings.
    std::function<QString(TestWorld&)> run;
    const char* message;
    // Changes the store needs before the case, if any.
    std::function<void(TestWorld&)> prepare = {};
};

// Lets gtest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& os, const BoundaryCase& c) {
    return os << c.name;
}

// Collapses an outcome to one string so accepted and refused results compare alike. None of the
// table's messages equals this marker.
template <class T> QString messageOf(const Outcome<T>& outcome) {
    return outcome.ok() ? QStringLiteral("(accepted)") : outcome.message();
}

// Settles a checkout for card 8001, staging the named goods in the list first when they are given;
// with no goods the list stays empty.
QString checkout(TestWorld& w, const Payment& p, const QString& goods = {}) {
    const ItemMember m = itemMember(w, "8001");
    if (!goods.isEmpty()) addGoods(w, m, goods);
    return messageOf(settleCheckout(w.services, settlementFor(m, p)));
}

QString reversal(TestWorld& w, const Payment& p, const QString& goods = {}) {
    const ItemMember m = itemMember(w, "8001");
    // Reversal lines are staged with quantity 1 and the reversal kind, so the settlement has
    // something to reverse.
    if (!goods.isEmpty()) addGoods(w, m, goods, "1", LineKind::Reversal);
    return messageOf(settleReversal(w.services, settlementFor(m, p)));
}

// Adds one sale line of the service with the given quantity text, the same path the quantity edit
// takes.
QString addQuantity(TestWorld& w, const QString& quantity) {
    const auto goods = goodsByName(w.db, "面部护理");
    return messageOf(addLine(w.services, itemMember(w, "8001"), *goods.value(), quantity, LineKind::Sale));
}

QString changeQuantity(TestWorld& w, const QString& quantity) {
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    // The line just added is the only row in the list, so its id is read without a filter. The
    // price text stays at 128.
    const qlonglong iid = w.scalar("select iid from fy_xhmxlsb").toLongLong();
    return messageOf(changeLine(w.services, m, {iid, quantity, "128"}, LineKind::Sale));
}

QString recharge(TestWorld& w, const QString& credited, const Payment& p) {
    // Recharges card 8002, crediting credited and paying with p; the third field is left empty.
    return messageOf(rechargeCard(w.services, {"8002", credited, {}, p}));
}

QString issue(TestWorld& w, const QString& deposit, const QString& spendable, const Payment& p) {
    // Starts from the fixture's new-member fields and replaces only the deposit and spendable
    // amounts.
    MemberFields f = newMember();
    f.ckje = deposit;
    f.kxhje = spendable;
    return messageOf(issueCard(w.services, f, p));
}

class OperationBoundary : public ::testing::TestWithParam<BoundaryCase> {};

// Quantities must be plain decimals above zero with at most three decimals. Amounts refuse NaN,
// commas, wide digits and exponents, and must be above zero. The bound is enforced on both the
// typed text and the number behind it, so text "10" over 9e16 is still refused.
TEST_P(OperationBoundary, RefusesWhatNoWindowSendsAndWritesNothing) {
    const BoundaryCase& c = GetParam();
    TestWorld w(true);
    // prepare runs before the snapshot, so its own writes are part of the baseline.
    if (c.prepare) c.prepare(w);
    // The lines a case adds live in the screen's list, which a refusal keeps; compare the rest.
    const QList<double> before = storeState(w);
    // The exact message proves which check refused, and the second comparison proves the refusal
    // wrote nothing.
    EXPECT_EQ(c.run(w), QString::fromUtf8(c.message));
    EXPECT_EQ(storeState(w), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OperationBoundary,
    ::testing::Values(
        BoundaryCase{"checkout_without_lines", [](TestWorld& w) { return checkout(w, cash(0)); },
                     "没有消费项目，不能收费！"},
        BoundaryCase{"reversal_without_lines", [](TestWorld& w) { return reversal(w, cash(300)); },
                     "没有冲正项目，不能冲正！"},
        BoundaryCase{
            "stored_value_below_the_lines",
            [](TestWorld& w) { return checkout(w, payment(PaymentMode::StoredValue, 0.01), "面部护理"); },
            "储值卡收费的应收金额必须等于消费项目的合计：108.8元"},
        BoundaryCase{
            "stored_value_reversal_above_the_lines",
            [](TestWorld& w) { return reversal(w, payment(PaymentMode::StoredValue, 300), "面部护理"); },
            "储值卡收费的应收金额必须等于消费项目的合计：108.8元"},
        BoundaryCase{"reversal_of_zero", [](TestWorld& w) { return reversal(w, cash(0), "面部护理"); },
                     "冲正金额必须大于0！"},
        BoundaryCase{"points_rate_zero",
                     [](TestWorld& w) {
                         // Zero is not a whole number of at least 1, so the rate itself is refused
                         // and the message quotes it as 0.
                         w.session.moneyPerPoint = 0;
                         // 108.8 is this member's total for the service, so only the rate can be
                         // why the checkout is refused.
                         return checkout(w, cash(108.8), "面部护理");
                     },
                     "积分设置有误：每消费0元积1分，积分金额必须是不小于1的整数。请先在“其它参数设置”中改正，"
                     "再结帐。"},
        BoundaryCase{"points_rate_fraction_on_a_reversal",
                     [](TestWorld& w) {
                         // A fractional rate is refused on the reversal path too, and the message
                         // shows it as 2.5.
                         w.session.moneyPerPoint = 2.5;
                         return reversal(w, cash(108.8), "面部护理");
                     },
                     "积分设置有误：每消费2."
                     "5元积1分，积分金额必须是不小于1的整数。请先在“其它参数设置”中改正，再结帐。"},
        BoundaryCase{"quantity_zero", [](TestWorld& w) { return addQuantity(w, "0"); },
                     "消费数量必须大于0！"},
        BoundaryCase{"quantity_negative", [](TestWorld& w) { return addQuantity(w, "-2"); },
                     "消费数量必须大于0！"},
        BoundaryCase{"quantity_tiny", [](TestWorld& w) { return addQuantity(w, "0.0005"); },
                     "消费数量最多只能有三位小数：0.0005"},
        BoundaryCase{"quantity_exponent", [](TestWorld& w) { return addQuantity(w, "1e-9"); },
                     "消费数量不是有效的数字：1e-9"},
        BoundaryCase{"quantity_huge", [](TestWorld& w) { return addQuantity(w, "1e308"); },
                     "消费数量不是有效的数字：1e308"},
        BoundaryCase{"quantity_above_the_bound", [](TestWorld& w) { return addQuantity(w, "100000.001"); },
                     "消费数量不能超过100000！"},
        BoundaryCase{"changed_quantity_zero", [](TestWorld& w) { return changeQuantity(w, "0"); },
                     "消费数量必须大于0！"},
        BoundaryCase{"recharge_due_not_a_number",
                     [](TestWorld& w) { return recharge(w, "100", cash(std::nan(""), "NaN")); },
                     "应收金额不是有效的金额：NaN"},
        BoundaryCase{"recharge_due_with_a_comma",
                     [](TestWorld& w) { return recharge(w, "100", cash(12.5, "12,5")); },
                     "应收金额不是有效的金额：12,5"},
        BoundaryCase{"recharge_due_in_wide_digits",
                     [](TestWorld& w) { return recharge(w, "100", cash(12, "１２")); },
                     "应收金额不是有效的金额：１２"},
        BoundaryCase{"recharge_due_zero", [](TestWorld& w) { return recharge(w, "100", cash(0)); },
                     "应收金额必须大于0！"},
        BoundaryCase{"recharge_due_above_the_bound",
                     [](TestWorld& w) { return recharge(w, "100", cash(1e8, "100000000")); },
                     "应收金额不能超过99999999.99：100000000"},
        BoundaryCase{"recharge_amount_past_the_bound_behind_its_text",
                     [](TestWorld& w) { return recharge(w, "10", cash(9e16, "10")); },
                     "金额不能超过99999999.99！"},
        BoundaryCase{"recharge_paid_differs_from_the_question",
                     [](TestWorld& w) { return recharge(w, "10", cash(20, "10")); },
                     "应收金额与付款金额不一致！"},
        BoundaryCase{"recharge_credit_above_the_bound",
                     [](TestWorld& w) { return recharge(w, "90000000000000000", cash(10)); },
                     "实际续费不能超过99999999.99：90000000000000000"},
        BoundaryCase{"recharge_balance_past_the_bound",
                     [](TestWorld& w) { return recharge(w, "100", cash(100)); },
                     "充值后卡内余额不能超过99999999.99！",
                     [](TestWorld& w) { w.db.exec("update fy_khkhb set kxhje=99999900 where fykh='8002'"); }},
        BoundaryCase{"issue_deposit_above_the_bound",
                     [](TestWorld& w) { return issue(w, "100000000000000000000", "1", cashPayment(1)); },
                     "储值金额不能超过99999999.99：100000000000000000000"},
        BoundaryCase{"issue_spendable_in_exponent",
                     [](TestWorld& w) { return issue(w, "1", "1e20", cashPayment(1)); },
                     "可消费金额不是有效的金额：1e20"},
        BoundaryCase{"issue_payment_above_the_bound",
                     [](TestWorld& w) { return issue(w, "1000", "1200", cashPayment(1e20)); },
                     "金额不能超过99999999.99！"}),
    [](const auto& info) { return std::string(info.param.name); });

// At the bound itself every one of them goes through, to the cent.
TEST(OperationBoundary, TheBoundItselfIsAnAmount) {
    TestWorld w(true);
    // Zeroing the balance lets a recharge of exactly the bound land on the bound rather than past
    // it.
    w.db.exec("update fy_khkhb set kxhje=0 where fykh='8002'");
    ASSERT_EQ(recharge(w, "99999999.99", cash(99999999.99, "99999999.99")), "(accepted)");
    // The bound is stored to the cent, not rounded away.
    EXPECT_DOUBLE_EQ(cardValue(w, "8002", "kxhje"), 99999999.99);
    // Both the typed text and the amount sit exactly on the bound.
    Payment top = cashPayment(99999999.99);
    top.dueText = "99999999.99";
    EXPECT_EQ(issue(w, "99999999.99", "99999999.99", top), "(accepted)");
    // The card issued here is read back under 9001.
    EXPECT_DOUBLE_EQ(cardValue(w, "9001", "kxhje"), 99999999.99);
    // 100000 is the largest quantity accepted, and 0.005 has exactly three decimals, the most
    // allowed.
    EXPECT_EQ(addQuantity(w, "100000"), "(accepted)");
    EXPECT_EQ(addQuantity(w, "0.005"), "(accepted)");
}

} // namespace
