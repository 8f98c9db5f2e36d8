#include <gtest/gtest.h>

#include "core/birthday_rule.h"
#include "core/rows_model.h"
#include "core/schema.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "members/member_event_ops.h"
#include "reminders/reminder_ops.h"
#include "reminders_fixture.h"

namespace {

struct BirthdayCase {
    const char* name;
    QDate today;
    QStringList expected; // card numbers reminded, by card number
};

// Members born on the days around month and year ends and around 02-29; "3-5" is stored without
// leading zeros and so is never matched.
const struct {
    const char* fykh;
    const char* csrq;
} kBorn[] = {{"1001", "01-01"}, {"1002", "02-28"}, {"1003", "02-29"}, {"1004", "03-01"}, {"1005", "03-05"},
             {"1006", "3-5"},   {"1007", "04-30"}, {"1008", "05-01"}, {"1009", "12-31"}, {"1010", ""}};

class Birthdays : public ::testing::TestWithParam<BirthdayCase> {};

QStringList numbersOf(Database& db, const PagedQuery& query) {
    QueryModel model(db, {});
    const auto counted = model.setQuery(query);
    if (!counted) return {"<" + counted.message() + ">"};
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.rowAt(r).value("fykh").toString();
    out.sort();
    return out;
}

TEST_P(Birthdays, OneRuleForTheReminderTheCardListAndTheExport) {
    const BirthdayCase& c = GetParam();
    TestWorld w;
    for (const auto& b : kBorn)
        addMember(w, b.fykh, b.csrq);
    setToday(w, c.today);

    const Outcome<QList<Row>> reminded = birthdayMembers(w.db, c.today);
    ASSERT_TRUE(reminded.ok()) << reminded.message().toStdString();
    EXPECT_EQ(column(reminded.value(), "fykh"), c.expected);

    EXPECT_EQ(numbersOf(w.db, memberExport(w.clock, MemberExport::BirthdayToday)), c.expected);
    // The card list's filter, typed with today's month and day, finds the same members.
    EXPECT_EQ(numbersOf(w.db, searchCards({"", c.today.toString("MM-dd"), c.today})), c.expected);
    EXPECT_EQ(numbersOf(w.db, searchCards({"10", c.today.toString("M-d"), c.today})), c.expected);

    const Outcome<bool> due = remindersDue(w.db, w.session, c.today);
    ASSERT_TRUE(due.ok());
    EXPECT_EQ(due.value(), !c.expected.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Days, Birthdays,
    ::testing::Values(BirthdayCase{"plain_day", QDate(2024, 3, 5), {"1005"}},
                      BirthdayCase{"non_leap_0228_brings_0229", QDate(2023, 2, 28), {"1002", "1003"}},
                      BirthdayCase{"leap_0228_alone", QDate(2024, 2, 28), {"1002"}},
                      BirthdayCase{"leap_0229", QDate(2024, 2, 29), {"1003"}},
                      BirthdayCase{"non_leap_0301", QDate(2023, 3, 1), {"1004"}},
                      BirthdayCase{"leap_0301", QDate(2024, 3, 1), {"1004"}},
                      BirthdayCase{"century_not_leap", QDate(2100, 2, 28), {"1002", "1003"}},
                      BirthdayCase{"century_leap", QDate(2000, 2, 28), {"1002"}},
                      BirthdayCase{"month_end", QDate(2024, 4, 30), {"1007"}},
                      BirthdayCase{"month_start", QDate(2024, 5, 1), {"1008"}},
                      BirthdayCase{"year_end", QDate(2024, 12, 31), {"1009"}},
                      BirthdayCase{"year_start", QDate(2025, 1, 1), {"1001"}},
                      BirthdayCase{"nobody", QDate(2024, 6, 6), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BirthdayRule, TypedBirthdaysInTheCardList) {
    TestWorld w;
    for (const auto& b : kBorn)
        addMember(w, b.fykh, b.csrq);
    const QDate nonLeap(2023, 6, 1);
    // Searching 02-29 itself finds the members born on it in any year.
    EXPECT_EQ(numbersOf(w.db, searchCards({"", "02-29", nonLeap})), QStringList{"1003"});
    EXPECT_EQ(numbersOf(w.db, searchCards({"", "2-28", nonLeap})), (QStringList{"1002", "1003"}));
    EXPECT_EQ(numbersOf(w.db, searchCards({"", "2-28", QDate(2024, 6, 1)})), QStringList{"1002"});
    // Without a day the typed text is matched exactly, and an empty search text is no condition.
    EXPECT_EQ(numbersOf(w.db, searchCards({"", "02-28", {}})), QStringList{"1002"});
    EXPECT_EQ(numbersOf(w.db, searchCards({"", "3-5", {}})), QStringList{"1005"});
    EXPECT_EQ(numbersOf(w.db, searchCards({"", "abc", {}})), QStringList{});
}

struct LowCase {
    const char* name;
    double threshold;
    double balance;
    bool low;
};

class LowBalance : public ::testing::TestWithParam<LowCase> {};

TEST_P(LowBalance, ComparedToTheCentAndNeverTheWalkInCard) {
    const LowCase& c = GetParam();
    TestWorld w;
    w.session.lowBalanceThreshold = c.threshold;
    addMember(w, "2001", "07-07", c.balance);
    w.db.exec("update fy_khkhb set kxhje= :k where fykh='0000'", {{":k", c.balance - 50}});
    EXPECT_EQ(numbersOf(w.db, lowBalanceMembers(c.threshold)), c.low ? QStringList{"2001"} : QStringList{});
    EXPECT_EQ(remindersDue(w.db, w.session, w.clock.today()).value(), c.low);
}

INSTANTIATE_TEST_SUITE_P(Balances, LowBalance,
                         ::testing::Values(LowCase{"a_cent_below", 100, 99.99, true},
                                           LowCase{"equal", 100, 100, false},
                                           LowCase{"drifted_equal", 100, 0.1 + 0.2 + 99.7 - 1e-9, false},
                                           LowCase{"drifted_below", 100, 99.99 + 1e-9, true},
                                           LowCase{"above", 100, 100.01, false},
                                           LowCase{"zero_threshold_zero_balance", 0, 0, false},
                                           LowCase{"zero_threshold_negative", 0, -0.01, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Events, WrittenUnacknowledgedAndDueAgainWhenTheirDateMoves) {
    TestWorld w;
    addMember(w, "3001", "");
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "会员3001", "疗程到期", "2024-03-05", "十次"}).ok());
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb").toString(), "否");
    Outcome<QList<Row>> due = dueEvents(w.db, w.clock.today());
    ASSERT_EQ(due->size(), 1);

    const qlonglong iid = due->first().value("iid").toLongLong();
    ASSERT_TRUE(acknowledgeReminders(w.db, ReminderKind::Event, {iid}).ok());
    EXPECT_TRUE(dueEvents(w.db, w.clock.today())->isEmpty());

    // Only the remark changes: it stays acknowledged.
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "会员3001", "疗程到期", "2024-3-5", "改备注"}).ok());
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb").toString(), "是");
    // A new date makes it due again, on the same row.
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "会员3001", "疗程到期", "2024-03-01", ""}).ok());
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 1);
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb").toString(), "否");
    EXPECT_EQ(dueEvents(w.db, w.clock.today())->size(), 1);
    // Not yet due events stay out of the list.
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "会员3001", "护理回访", "2024-03-06", ""}).ok());
    EXPECT_EQ(dueEvents(w.db, w.clock.today())->size(), 1);
}

TEST(Events, AnUnparsableDateIsRefusedBeforeAnythingIsWritten) {
    TestWorld w;
    const int names = w.count("fy_tsb");
    const Outcome<EventSaved> saved = saveMemberEvent(w.services, {"3001", "", "新事件", "2024-02-30", ""});
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.field(), "dqrq");
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 0);
    EXPECT_EQ(w.count("fy_tsb"), names);
}

TEST(Events, TheDatabaseKeepsOneEventOfANamePerMember) {
    TestWorld w;
    w.db.exec("insert into fy_fydqtsxmb(fykh,sjmc,dqrq,sfcl) values('3001','生日','2024-03-05','否')");
    EXPECT_THROW(
        w.db.exec("insert into fy_fydqtsxmb(fykh,sjmc,dqrq,sfcl) values('3001','生日','2024-04-05','否')"),
        DbError);
    w.db.exec("insert into fy_fydqtsxmb(fykh,sjmc,dqrq,sfcl) values('3002','生日','2024-04-05','否')");
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 2);
}

TEST(Events, MigrationKeepsTheLatestOfDuplicatesAndMarksOldEventsUnacknowledged) {
    TestWorld w;
    w.db.exec("drop index ux_fydqtsxmb_fykh_sjmc");
    w.db.exec("insert into fy_fydqtsxmb(fykh,sjmc,dqrq,bzsm) values('3001','生日','2024-03-05','旧')");
    w.db.exec("insert into fy_fydqtsxmb(fykh,sjmc,dqrq,bzsm) values('3001','生日','2024-03-06','新')");
    w.db.exec(
        "insert into fy_fydqtsxmb(fykh,sjmc,dqrq,bzsm,sfcl) values('3002','生日','2024-03-06','','是')");
    w.db.exec("delete from schema_version where version > 3");
    schema::migrate(w.db);
    EXPECT_EQ(schema::version(w.db), schema::kCurrentVersion);
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 2);
    EXPECT_EQ(w.scalar("select bzsm from fy_fydqtsxmb where fykh='3001'").toString(), "新");
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb where fykh='3001'").toString(), "否");
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb where fykh='3002'").toString(), "是");
    EXPECT_THROW(w.db.exec("insert into fy_fydqtsxmb(fykh,sjmc) values('3002','生日')"), DbError);
}

TEST(ConsumptionReminders, DueLinesUntilAcknowledged) {
    TestWorld w;
    const auto line = [&](const char* spmc, const QDate& tsrq, const char* sftsjl, const char* sfcl) {
        w.db.exec("insert into fy_xhmxb(pzhm,fykh,fyxm,spmc,drq,tsrq,sftsjl,sfcl) "
                  "values('XH1','4001','甲',:spmc,'2024-02-01',:tsrq,:sftsjl,:sfcl)",
                  {{":spmc", QString::fromUtf8(spmc)},
                   {":tsrq", tsrq},
                   {":sftsjl", QString::fromUtf8(sftsjl)},
                   {":sfcl", QString::fromUtf8(sfcl)}});
    };
    line("面部护理", QDate(2024, 3, 5), "是", "否");
    line("精油按摩", QDate(2024, 3, 4), "是", "否");
    line("保湿面霜", QDate(2024, 3, 6), "是", "否"); // not yet due
    line("修眉", QDate(2024, 3, 1), "否", "否");     // carries no reminder
    line("美甲", QDate(2024, 3, 1), "是", "是");     // acknowledged
    QueryModel due(w.db, {});
    ASSERT_TRUE(due.setQuery(dueConsumptionReminders(w.clock.today())).ok());
    EXPECT_EQ(column(rowsOf(due), "spmc"), (QStringList{"面部护理", "精油按摩"}));
    QList<qlonglong> all;
    for (const Row& r : rowsOf(due))
        all << r.value("iid").toLongLong();
    ASSERT_TRUE(acknowledgeReminders(w.db, ReminderKind::ConsumptionLine, all).ok());
    EXPECT_EQ(due.refresh().value(), 0);
    EXPECT_EQ(w.count("fy_xhmxb", "sfcl='是'"), 3);
}

TEST(Reminders, EventsAndFollowUpsAloneDoNotOpenTheWindowAfterLogIn) {
    TestWorld w;
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "", "疗程到期", "2024-03-01", ""}).ok());
    w.session.lowBalanceThreshold = 100; // the walk-in card's 0 does not count
    EXPECT_FALSE(remindersDue(w.db, w.session, w.clock.today()).value());
}

TEST(Reminders, AReadErrorIsAnErrorNotAnEmptyList) {
    TestWorld w;
    w.db.exec("drop table fy_fydqtsxmb");
    EXPECT_FALSE(dueEvents(w.db, w.clock.today()).ok());
    w.db.exec("alter table fy_khkhb rename to fy_khkhb_gone");
    EXPECT_FALSE(remindersDue(w.db, w.session, w.clock.today()).ok());
}

} // namespace
