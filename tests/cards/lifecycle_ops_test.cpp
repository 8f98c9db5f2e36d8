/*
 * Tests the card loss, loss cancel, replacement and return operations against the demo world.
 * Parameterised suites feed in requests that must be refused, then check the message, the
 * offending field and that snapshot() is unchanged. Each case is built to pass the checks listed
 * before it, so the tables also fix the order of the checks. Success tests trace where each of a
 * card's rows ends up. FailedWrites makes an operation's last write fail and checks that every
 * table is left as it was.
 */
#include "cards/lifecycle/card_loss_ops.h"
#include "cards/lifecycle/card_replacement_ops.h"
#include "cards/lifecycle/card_return_ops.h"

#include "lifecycle_fixture.h"

#include <functional>

namespace {

using LossOps = LifecycleFixture;

// Reads the flag straight from fy_gsb, without going through isCardLost.
QString lossFlag(TestWorld& w, const QString& fykh) {
    return w.scalar("select gsbz from fy_gsb where fykh= :k", {{":k", fykh}}).toString();
}

struct LossCase {
    const char* name;
    // Chooses cancelCardLoss when true and reportCardLost when false.
    bool cancel;
    QString fykh;
    QString password;
    QString verified; // the card the window was opened on
    QString message;
};

class LossChecks : public LifecycleFixture, public ::testing::WithParamInterface<LossCase> {};

// 8002 gets the password 135 before the snapshot, so the cases can tell a right password from a
// wrong one on a card other than the verified one.
TEST_P(LossChecks, RefuseInOrderAndWriteNothing) {
    const LossCase& c = GetParam();
    setPassword("8002", "135");
    const QStringList before = snapshot();
    // A request for the card this check was built on passes without a password; any other card
    // needs its own.
    const MemberPasswordCheck check(c.verified);
    const auto out = c.cancel ? cancelCardLoss(w.services, check, {c.fykh, c.password})
                              : reportCardLost(w.services, check, {c.fykh, c.password});
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.message(), c.message);
    EXPECT_EQ(snapshot(), before);
}

// 0000 is refused before any password check, even when it is typed into a window opened on another
// card. An unknown or empty number gets the same message as a wrong password. CancelNotLost uses
// the right password, which shows that the not-lost check comes after the password check.
INSTANTIATE_TEST_SUITE_P(
    Cases, LossChecks,
    ::testing::Values(
        LossCase{"LossWalkInCard", false, "0000", "", "0000", "系统默认数据,不能修改！"},
        LossCase{"LossWalkInTyped", false, "0000", "", "8001", "系统默认数据,不能修改！"},
        LossCase{"LossWrongPassword", false, "8002", "246", "8001", "密码输入不对或卡号输入不对！"},
        LossCase{"LossUnknownCard", false, "9999", "", "8001", "密码输入不对或卡号输入不对！"},
        LossCase{"LossEmptyCard", false, "", "", "8001", "密码输入不对或卡号输入不对！"},
        LossCase{"CancelWalkInCard", true, "0000", "", "", "系统默认数据,不能修改！"},
        LossCase{"CancelWrongPassword", true, "8002", "", "8001", "密码输入不对或卡号输入不对！"},
        LossCase{"CancelNotLost", true, "8002", "135", "8001", "此会员还没有挂失！"}),
    [](const auto& info) { return std::string(info.param.name); });

// Cancelling clears 8002's flag and gsrq but keeps its row, so fy_gsb still holds 4 rows, and 8001
// stays lost.
TEST_F(LossOps, ReportAndCancelMoveTheLossRecord) {
    setPassword("8002", "135");
    // The card the window was opened on needs no password; another one needs its own.
    ASSERT_TRUE(reportCardLost(w.services, MemberPasswordCheck("8001"), {"8001", ""}).ok());
    ASSERT_TRUE(reportCardLost(w.services, MemberPasswordCheck("8001"), {"8002", "135"}).ok());
    EXPECT_EQ(lossFlag(w, "8001"), "是");
    EXPECT_EQ(lossFlag(w, "8002"), "是");
    // gsrq takes the services' current day, not the fixture's setLost default.
    EXPECT_EQ(dbDate(w.scalar("select gsrq from fy_gsb where fykh='8002'")), QDate(2024, 3, 5));

    ASSERT_TRUE(cancelCardLoss(w.services, MemberPasswordCheck(), {"8002", "135"}).ok());
    EXPECT_EQ(lossFlag(w, "8002"), "否");
    EXPECT_TRUE(w.scalar("select gsrq from fy_gsb where fykh='8002'").isNull());
    EXPECT_EQ(lossFlag(w, "8001"), "是");
    EXPECT_EQ(w.count("fy_gsb"), 4);
}

// Reporting a card that is already lost is accepted. It overwrites gsrq with the current day and
// does not add a second row.
TEST_F(LossOps, ALostCardReportedAgainTakesTodaysDate) {
    setLost("8001", "是", QDate(2024, 1, 10));
    ASSERT_TRUE(reportCardLost(w.services, MemberPasswordCheck("8001"), {"8001", ""}).ok());
    EXPECT_EQ(dbDate(w.scalar("select gsrq from fy_gsb where fykh='8001'")), QDate(2024, 3, 5));
    EXPECT_EQ(w.count("fy_gsb", "fykh='8001'"), 1);
}

// Reporting a card that has no loss row creates the row and copies the member's name into it.
TEST_F(LossOps, ACardWithoutLossRecordGetsOneWhenReportedLost) {
    w.db.exec("delete from fy_gsb where fykh='8003'");
    EXPECT_FALSE(isCardLost(w.db, "8003").value());
    ASSERT_TRUE(reportCardLost(w.services, MemberPasswordCheck("8003"), {"8003", ""}).ok());
    EXPECT_TRUE(isCardLost(w.db, "8003").value());
    EXPECT_EQ(w.scalar("select fyxm from fy_gsb where fykh='8003'").toString(), "王五");

    // Without a record a card is not lost, so there is nothing to cancel.
    w.db.exec("delete from fy_gsb where fykh='8002'");
    const auto out = cancelCardLoss(w.services, MemberPasswordCheck("8002"), {"8002", ""});
    EXPECT_EQ(out.message(), "此会员还没有挂失！");
}

// Replacement ---------------------------------------------------------------------------------

struct ReplacementCase {
    const char* name;
    // Fields in brace order are: old number, old password, new number, new password, confirmation.
    // The fields the cases' refusals name bear this out.
    CardReplacement request;
    // Whether 8001's loss flag is set before the call.
    bool oldLost;
    QString message;
    // The input the refusal points at.
    QString field;
};

class ReplacementChecks : public LifecycleFixture, public ::testing::WithParamInterface<ReplacementCase> {};

// Each case passes the checks before it, so the table also shows their order.
TEST_P(ReplacementChecks, RefuseInOrderAndWriteNothing) {
    const ReplacementCase& c = GetParam();
    setPassword("8001", "111");
    // 8001's loss row is always rewritten, so every case starts from a known flag.
    setLost("8001", c.oldLost ? "是" : "否");
    const QStringList before = snapshot();
    // The check is unverified, so the old password must be 111 unless an earlier check already
    // refuses the request.
    const auto out = replaceCard(w.services, MemberPasswordCheck(), c.request);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.message(), c.message);
    EXPECT_EQ(out.field(), c.field);
    EXPECT_EQ(snapshot(), before);
}

// NewNumberEmpty also has mismatched passwords, yet the empty number is reported, so emptiness is
// checked first. NewNumberTooLong has 51 characters, one past the 50 allowed. NewNumberTaken has a
// card that is not lost but gets the taken-number message, so that check comes before the loss
// check. OldCardNotLost has a wrong password but gets the not-lost message, so the loss check
// comes before the password check. 7777 has no loss row and therefore counts as not lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementChecks,
    ::testing::Values(
        ReplacementCase{"OldNumberEmpty", {"", "111", "", "1", "2"}, true, "原会员卡号不能为空！", "oldFykh"},
        ReplacementCase{
            "NewNumberEmpty", {"8001", "111", "", "1", "2"}, true, "现会员卡号不能为空！", "newFykh"},
        ReplacementCase{"PasswordsDiffer",
                        {"8001", "111", "9001", "1", "2"},
                        true,
                        "现会员密码和确认密码不一样！",
                        "newPassword"},
        ReplacementCase{"NewNumberTooLong",
                        {"8001", "111", QString(51, '9'), "1", "1"},
                        true,
                        "现会员卡号不能超过50个字符！",
                        "newFykh"},
        ReplacementCase{
            "WalkInCard", {"0000", "", "0001", "1", "1"}, true, "系统默认数据,不能修改！", "oldFykh"},
        ReplacementCase{"NewNumberTaken",
                        {"8001", "111", "8002", "1", "1"},
                        false,
                        "输入的新卡号在会员卡表中已经存在！",
                        "newFykh"},
        ReplacementCase{"NewNumberIsTheWalkInCard",
                        {"8001", "111", "0000", "1", "1"},
                        true,
                        "输入的新卡号在会员卡表中已经存在！",
                        "newFykh"},
        ReplacementCase{"OldCardNotLost",
                        {"8001", "999", "9001", "1", "1"},
                        false,
                        "此会员卡还没有挂失，不能进行操作了！",
                        "oldFykh"},
        ReplacementCase{"WrongOldPassword",
                        {"8001", "999", "9001", "1", "1"},
                        true,
                        " 原会员卡号和密码输入不对！",
                        "oldPassword"},
        ReplacementCase{"UnknownOldCard",
                        {"7777", "", "9001", "1", "1"},
                        true,
                        "此会员卡还没有挂失，不能进行操作了！",
                        "oldFykh"}),
    [](const auto& info) { return std::string(info.param.name); });

using ReplacementOps = LifecycleFixture;

// The check is built on 8001, so the old password can be empty.
TEST_F(ReplacementOps, EverythingOfTheCardMovesToTheNewNumber) {
    w.db.exec("update fy_khkhb set fyjf=320,fyzjf=400,ljxhje=860 where fykh='8001'");
    addCountItem("8001", "面部护理", 3, 300);
    addCountItem("8001", "精油按摩", 4, 600);
    addReminder("8001", "护理回访");
    addAppointment("YY1", "8001", "否");
    addAppointment("YY0", "8001", "是");
    setLost("8001", "是");

    // Request: old 8001 with no password, new 9001, new password and confirmation both 777.
    const auto out = replaceCard(w.services, MemberPasswordCheck("8001"), {"8001", "", "9001", "777", "777"});
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    EXPECT_EQ(out.value(), "9001");

    const auto card = w.db.row("select * from fy_khkhb where fykh='9001'");
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->value("fyxm").toString(), "张三");
    EXPECT_DOUBLE_EQ(card->value("ckje").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(card->value("kxhje").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(card->value("fyjf").toDouble(), 320);
    EXPECT_DOUBLE_EQ(card->value("ljxhje").toDouble(), 860);
    // 7 is the 3 + 4 uses of the two items that addCountItem added.
    EXPECT_DOUBLE_EQ(card->value("ycs").toDouble(), 7);
    EXPECT_TRUE(verifyPassword(card->value("fymm").toString(), "777"));
    EXPECT_FALSE(verifyPassword(card->value("fymm").toString(), ""));

    // Both count items, the reminder and only the unfinished appointment YY1 follow the card. The
    // finished YY0, the fy_czb row and the fy_sffsb row stay under 8001.
    EXPECT_EQ(cardRows("fy_csxhxmb_bak", "fykh", "9001"), 2);
    EXPECT_DOUBLE_EQ(w.scalar("select sum(kycs) from fy_csxhxmb_bak where fykh='9001'").toDouble(), 7);
    EXPECT_EQ(cardRows("fy_fydqtsxmb", "fykh", "9001"), 1);
    EXPECT_EQ(w.scalar("select djh from x_yyb where khkh='9001'").toString(), "YY1");

    // Nothing of the member is left under the old number but the history.
    for (const auto& [table, column] : {std::pair{"fy_khkhb", "fykh"},
                                        {"fy_gsb", "fykh"},
                                        {"fy_csxhxmb_bak", "fykh"},
                                        {"fy_fydqtsxmb", "fykh"}})
        EXPECT_EQ(cardRows(table, column, "8001"), 0) << table;
    EXPECT_EQ(w.scalar("select djh from x_yyb where khkh='8001'").toString(), "YY0");
    EXPECT_EQ(cardRows("fy_czb", "fykh", "8001"), 1);
    EXPECT_EQ(cardRows("fy_sffsb", "fykh", "8001"), 1);

    // fy_hkb records the old and new numbers together with the old balances, taken before the
    // move.
    const auto record = w.db.row("select * from fy_hkb");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->value("fykh").toString(), "8001");
    EXPECT_EQ(record->value("xfykh").toString(), "9001");
    EXPECT_EQ(record->value("fyxm").toString(), "张三");
    EXPECT_DOUBLE_EQ(record->value("yckje").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(record->value("ykxhje").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(record->value("yljxhje").toDouble(), 860);
    EXPECT_DOUBLE_EQ(record->value("yfyjf").toDouble(), 320);
    EXPECT_EQ(dbDate(record->value("hkrq")), QDate(2024, 3, 5));

    // The loss row moves to 9001 with the flag cleared and gsrq set to the day of the replacement,
    // so the new card does not start out lost.
    const auto loss = w.db.row("select * from fy_gsb where fykh='9001'");
    ASSERT_TRUE(loss.has_value());
    EXPECT_EQ(loss->value("gsbz").toString(), "否");
    EXPECT_EQ(dbDate(loss->value("gsrq")), QDate(2024, 3, 5));
    EXPECT_FALSE(isCardLost(w.db, "9001").value());
}

// 9001 already holds a 面部护理 item with 2 uses and 150 paid. 8001's 面部护理 item with 3 uses and 300
// paid merges into it, giving 5 uses and 450 paid and keeping the later jfrq of the two. The other
// service moves over as its own row.
TEST_F(ReplacementOps, CountItemsMergeByServiceIntoThoseTheNewNumberHolds) {
    addCountItem("8001", "面部护理", 3, 300, QDate(2024, 2, 1));
    addCountItem("8001", "精油按摩", 4, 600);
    // Items left under a number that is free again (an older replacement kept them there).
    w.db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
              "values('CS0','9001','旧','面部护理','',  '服务类',2,150,'2024-02-20')");
    setLost("8001", "是");
    setPassword("8001", "111");
    // The check is unverified, so old password 111 is needed. The empty new password and
    // confirmation match each other.
    ASSERT_TRUE(replaceCard(w.services, MemberPasswordCheck(), {"8001", "111", "9001", "", ""}).ok());

    const QList<Row> items = w.db.rows("select * from fy_csxhxmb_bak where fykh='9001' order by fwmc");
    ASSERT_EQ(items.size(), 2);
    // Picks the merged row by name, so the test does not depend on how the database sorts the
    // service names.
    const Row& facial = items[1].value("fwmc").toString() == "面部护理" ? items[1] : items[0];
    EXPECT_DOUBLE_EQ(facial.value("kycs").toDouble(), 5);
    EXPECT_DOUBLE_EQ(facial.value("bcjf").toDouble(), 450);
    EXPECT_EQ(dbDate(facial.value("jfrq")), QDate(2024, 2, 20));
    // The card's total of uses counts every item it now holds.
    EXPECT_DOUBLE_EQ(w.scalar("select ycs from fy_khkhb where fykh='9001'").toDouble(), 9);
    EXPECT_EQ(cardRows("fy_csxhxmb_bak", "fykh", "8001"), 0);
}

// Card return ---------------------------------------------------------------------------------

struct ReturnCase {
    const char* name;
    QString fykh;
    QString password;
    QString message;
};

class ReturnChecks : public LifecycleFixture, public ::testing::WithParamInterface<ReturnCase> {};

// 8002 gets a password and 8003 is marked lost before the snapshot. The loss refusal is only
// reached with a card and password that match.
TEST_P(ReturnChecks, RefuseInOrderAndWriteNothing) {
    const ReturnCase& c = GetParam();
    setPassword("8002", "135");
    setLost("8003", "是");
    const QStringList before = snapshot();
    const auto out = checkCardReturn(w.services, {c.fykh, c.password});
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.message(), c.message);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnChecks,
    ::testing::Values(ReturnCase{"CardNumberEmpty", "", "", "会员卡号不能为空！"},
                      ReturnCase{"WalkInCard", "0000", "", "系统默认数据,不能修改！"},
                      ReturnCase{"WrongPassword", "8002", "", "没有找到您需要的会员卡！"},
                      ReturnCase{"UnknownCard", "7777", "", "没有找到您需要的会员卡！"},
                      ReturnCase{"LostCard", "8003", "", "此会员卡已挂失，不能进行操作了！"}),
    [](const auto& info) { return std::string(info.param.name); });

using ReturnOps = LifecycleFixture;

// The refund is the spendable kxhje (1200), not the paid ckje (1000).
TEST_F(ReturnOps, ABonusBalanceIsRefundedWholeAndTheCardIsRemoved) {
    addCountItem("8001", "面部护理", 3, 300);
    addReminder("8001", "生日");
    addAppointment("YY1", "8001", "否");
    addAppointment("YY0", "8001", "是");
    setPassword("8001", "111");
    // The session's operator code ends up in fy_tkb.czy.
    w.session.operatorCode = "lily";

    const auto checked = checkCardReturn(w.services, {"8001", "111"});
    ASSERT_TRUE(checked.ok()) << checked.message().toStdString();
    EXPECT_EQ(checked->fyxm, "张三");
    EXPECT_DOUBLE_EQ(checked->refund, 1200);
    const auto out = returnCard(w.services, checked.value());
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    EXPECT_DOUBLE_EQ(out.value(), 1200);

    // Paid 1000, spendable 1200: the refund is the spendable balance, bonus included.
    const auto record = w.db.row("select * from fy_tkb");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->value("fykh").toString(), "8001");
    EXPECT_EQ(record->value("fyxm").toString(), "张三");
    EXPECT_DOUBLE_EQ(record->value("tkje").toDouble(), 1200);
    EXPECT_EQ(dbDate(record->value("tkrq")), QDate(2024, 3, 5));
    EXPECT_EQ(record->value("czy").toString(), "lily");

    // The card, its loss row, its count items and its reminders are deleted; the top-up and
    // payment history stay.
    for (const char* table : {"fy_khkhb", "fy_gsb", "fy_csxhxmb_bak", "fy_fydqtsxmb"})
        EXPECT_EQ(cardRows(table, "fykh", "8001"), 0) << table;
    // The open appointment YY1 is marked finished instead of being deleted, so both appointments
    // end up finished.
    EXPECT_EQ(w.count("x_yyb", "khkh='8001' and sfjs='是'"), 2);
    EXPECT_EQ(cardRows("fy_czb", "fykh", "8001"), 1);
    EXPECT_EQ(cardRows("fy_sffsb", "fykh", "8001"), 1);
    EXPECT_EQ(w.count("fy_sffsb"), 3); // no payment record for the refund
    EXPECT_EQ(w.count("fy_khkhb"), 3);
    // The other members keep theirs.
    EXPECT_EQ(cardRows("fy_csxhxmb_bak", "fykh", "8003"), 1);
}

// returnCard checks the card again rather than trusting the earlier check. A password changed
// after the check makes the card not found, and a loss reported after the check is refused.
// Neither refusal writes a refund row or removes the card.
TEST_F(ReturnOps, ACardChangedAfterTheCheckIsNotReturned) {
    const auto checked = checkCardReturn(w.services, {"8002", ""});
    ASSERT_TRUE(checked.ok());
    setPassword("8002", "new");
    const QStringList before = snapshot();
    EXPECT_EQ(returnCard(w.services, checked.value()).message(), "没有找到您需要的会员卡！");
    // Clearing the password lets the empty one match again for the second check.
    setPassword("8002", "");
    const auto again = checkCardReturn(w.services, {"8002", ""});
    ASSERT_TRUE(again.ok());
    setLost("8002", "是");
    EXPECT_EQ(returnCard(w.services, again.value()).message(), "此会员卡已挂失，不能进行操作了！");
    EXPECT_EQ(w.count("fy_tkb"), 0);
    EXPECT_EQ(w.count("fy_khkhb", "fykh='8002'"), 1);
}

// Bounds are passed as text. A padded and an unpadded form of the same day are both accepted, and
// both ends are included. So a single day finds only 7002, and the three-day span finds all three.
// An empty bound is refused, and a day that does not exist is refused with field "from".
TEST_F(ReturnOps, TheQueryListsTheReturnsOfTheDays) {
    for (const auto& [card, day, amount] : {std::tuple{"7001", QDate(2024, 3, 4), 10.0},
                                            {"7002", QDate(2024, 3, 5), 356.5},
                                            {"7003", QDate(2024, 3, 6), 20.0}})
        w.db.exec("insert into fy_tkb(fykh,fyxm,tkje,tkrq,czy) values(:k,'某',:j,:d,'admin')",
                  {{":k", QString(card)}, {":j", amount}, {":d", day}});
    const auto day = cardReturns(w.db, "2024-03-05", "2024-3-5");
    ASSERT_TRUE(day.ok());
    ASSERT_EQ(day->size(), 1);
    EXPECT_EQ(day->first().value("fykh").toString(), "7002");
    EXPECT_DOUBLE_EQ(day->first().value("tkje").toDouble(), 356.5);
    EXPECT_EQ(cardReturns(w.db, "2024-03-04", "2024-03-06")->size(), 3);
    EXPECT_TRUE(cardReturns(w.db, "2024-03-07", "2024-03-09")->isEmpty());
    EXPECT_EQ(cardReturns(w.db, "", "2024-03-05").message(), "日期不能为空！");
    EXPECT_EQ(cardReturns(w.db, "2024-03-05", "").message(), "日期不能为空！");
    EXPECT_EQ(cardReturns(w.db, "2024-02-30", "2024-03-05").field(), "from");
}

// Forced failures -----------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // SQL run before the failure is armed, so the operation passes its checks and reaches the
    // write that will fail.
    const char* prepare;
    const char* table; // whose write (event) is the operation's last statement: made to fail
    const char* event;
    // Runs the operation and returns its outcome reduced to Outcome<>.
    std::function<Outcome<>(Services&)> run;
};

class FailedWrites : public LifecycleFixture, public ::testing::WithParamInterface<FailureCase> {};

// The helper rows and prepare are both part of the before snapshot. After refuseWrites, the
// operation must report a non-empty message and leave every table unchanged, including rows it
// wrote before the refused statement.
TEST_P(FailedWrites, LeaveEveryTableAsItWas) {
    addCountItem("8001", "面部护理", 3, 300);
    addReminder("8001", "生日");
    addAppointment("YY1", "8001", "否");
    w.db.exec(GetParam().prepare);
    w.refuseWrites(GetParam().table, GetParam().event, "boom");
    const QStringList before = snapshot();
    const Outcome<> out = GetParam().run(w.services);
    EXPECT_FALSE(out.ok());
    EXPECT_FALSE(out.message().isEmpty());
    EXPECT_EQ(snapshot(), before);
}

// Reduces a valued outcome to Outcome<>, so every case shares one run signature. A refusal is
// passed on unchanged.
Outcome<> asDone(const Outcome<QString>& out) {
    return out ? Outcome<>(Done{}) : Outcome<>(out.refusal());
}
Outcome<> asDone(const Outcome<double>& out) {
    return out ? Outcome<>(Done{}) : Outcome<>(out.refusal());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWrites,
    ::testing::Values(
        FailureCase{"LossInsertOfAMissingRecord", "delete from fy_gsb where fykh='8001'", "fy_gsb", "insert",
                    [](Services& s) {
                        // With 8001's loss row deleted, reporting must insert a new one, and that
                        // insert is refused.
                        return reportCardLost(s, MemberPasswordCheck("8001"), {"8001", ""});
                    }},
        FailureCase{
            "Replacement", "update fy_gsb set gsbz='是' where fykh='8001'", "fy_gsb", "insert",
            [](Services& s) {
                // 8001 is marked lost so the replacement gets through its checks and reaches the
                // fy_gsb insert.
                return asDone(replaceCard(s, MemberPasswordCheck("8001"), {"8001", "", "9001", "", ""}));
            }},
        FailureCase{"Return", "update fy_khkhb set kxhje=356.5 where fykh='8001'", "fy_khkhb", "delete",
                    [](Services& s) {
                        // checkCardReturn only reads. The refused delete of fy_khkhb happens
                        // inside returnCard, after the refund for the prepared 356.5 balance has
                        // been written.
                        const auto checked = checkCardReturn(s, {"8001", ""});
                        if (!checked) return Outcome<>(checked.refusal());
                        return asDone(returnCard(s, checked.value()));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
