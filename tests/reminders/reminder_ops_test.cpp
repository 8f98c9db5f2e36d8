#include <gtest/gtest.h>

#include "core/birthday_rule.h"
#include "core/rows_model.h"
#include "core/schema.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "members/member_event_ops.h"
#include "reminders/reminder_ops.h"
#include "reminders_fixture.h"
#include "support/query_plan.h"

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
    // A low balance would open the window too: these members have 1000.
    w.session.lowBalanceThreshold = 100;

    EXPECT_EQ(numbersOf(w.db, birthdayMembers(c.today)), c.expected);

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
    QueryModel due(w.db, {});
    ASSERT_EQ(due.setQuery(dueEvents(w.clock.today())).value(), 1);

    const qlonglong iid = due.rowAt(0).value("iid").toLongLong();
    ASSERT_TRUE(acknowledgeReminders(w.db, ReminderKind::Event, {iid}).ok());
    EXPECT_EQ(due.refresh().value(), 0);

    // Only the remark changes: it stays acknowledged.
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "会员3001", "疗程到期", "2024-3-5", "改备注"}).ok());
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb").toString(), "是");
    // A new date makes it due again, on the same row.
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "会员3001", "疗程到期", "2024-03-01", ""}).ok());
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 1);
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb").toString(), "否");
    EXPECT_EQ(due.refresh().value(), 1);
    // Not yet due events stay out of the list.
    ASSERT_TRUE(saveMemberEvent(w.services, {"3001", "会员3001", "护理回访", "2024-03-06", ""}).ok());
    EXPECT_EQ(due.refresh().value(), 1);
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
    QueryModel due(w.db, {});
    EXPECT_FALSE(due.setQuery(dueEvents(w.clock.today())).ok());
    w.db.exec("alter table fy_khkhb rename to fy_khkhb_gone");
    EXPECT_FALSE(remindersDue(w.db, w.session, w.clock.today()).ok());
}

// The rows of a grid reading them a page at a time, visited in the given order of rows, as text:
// a row's fields joined by a space.
QStringList readRows(const QueryModel& model, const QList<int>& order, const QStringList& fields) {
    QStringList out(model.rowCount());
    for (int r : order) {
        QStringList values;
        for (const QString& field : fields)
            values << model.rowAt(r).value(field).toString();
        out[r] = values.join(' ');
    }
    return out;
}

// Beyond a page, the day's birthdays and the due events come once each in card order (a card's
// events as they were written), read from the top or from the end backwards: each page continues
// from the edge of the page beside it.
TEST(DayLists, ComeInCardOrderAcrossPages) {
    TestWorld w;
    const DayLists expected = writeDayLists(w);
    const QDate today = w.clock.today();
    const struct {
        const char* name;
        PagedQuery query;
        QStringList fields;
        QStringList rows;
    } lists[] = {
        {"birthdays", birthdayMembers(today), {"fykh"}, expected.birthdays},
        {"due events", dueEvents(today), {"fykh", "sjmc"}, expected.events},
    };
    for (const auto& l : lists) {
        ASSERT_GT(l.rows.size(), QueryModel::kPageSize) << l.name;
        QList<int> forwards;
        for (int r = 0; r < l.rows.size(); ++r)
            forwards << r;
        QList<int> backwards(forwards.rbegin(), forwards.rend());
        for (const QList<int>& order : {forwards, backwards}) {
            QueryModel model(w.db, {});
            ASSERT_EQ(model.setQuery(l.query).value(), l.rows.size()) << l.name;
            EXPECT_EQ(readRows(model, order, l.fields), l.rows)
                << l.name << (order == forwards ? " forwards" : " backwards");
        }
    }
}

// "全部" acknowledges every reminder of its kind due on the day, however many pages the list
// holds, and nothing else: not those due later, already acknowledged or carrying no reminder, nor
// the other kind.
TEST(AcknowledgeAll, EveryDueReminderOfTheKindAndNothingElse) {
    const int due = QueryModel::kPageSize + 20;
    for (ReminderKind kind : {ReminderKind::Event, ReminderKind::ConsumptionLine}) {
        SCOPED_TRACE(kind == ReminderKind::Event ? "events" : "consumption lines");
        TestWorld w;
        const QDate today = w.clock.today();
        const auto line = [&](int i, const QDate& tsrq, const char* sftsjl) {
            w.db.exec("insert into fy_xhmxb(pzhm,fykh,fyxm,spmc,drq,tsrq,sftsjl,sfcl) "
                      "values('XH1',:fykh,'甲','面部护理','2024-02-01',:tsrq,:sftsjl,'否')",
                      {{":fykh", QString::number(9000 + i)},
                       {":tsrq", tsrq},
                       {":sftsjl", QString::fromUtf8(sftsjl)}});
        };
        {
            Transaction tx(w.db);
            for (int i = 0; i < due; ++i) {
                addEvent(w, QString::number(9000 + i), "疗程到期", today.addDays(-(i % 30)));
                line(i, today.addDays(-(i % 30)), "是");
            }
            for (int i = 0; i < 5; ++i) {
                addEvent(w, QString::number(9000 + i), "护理回访", today.addDays(1));
                addEvent(w, QString::number(9000 + i), "复诊", today.addDays(-1), "是");
                line(i, today.addDays(1), "是");
                line(i, today, "否");
            }
            tx.commit();
        }
        ASSERT_TRUE(acknowledgeAllDue(w.db, kind, today).ok());
        const bool events = kind == ReminderKind::Event;
        EXPECT_EQ(w.count("fy_fydqtsxmb", "sfcl='是'"), 5 + (events ? due : 0));
        EXPECT_EQ(w.count("fy_xhmxb", "sfcl='是'"), events ? 0 : due);
        QueryModel other(w.db, {});
        EXPECT_EQ(
            other.setQuery(dueReminders(events ? ReminderKind::ConsumptionLine : ReminderKind::Event, today))
                .value(),
            due);
        // The reminders due later come in their day.
        QueryModel tomorrow(w.db, {});
        EXPECT_EQ(tomorrow.setQuery(dueReminders(kind, today.addDays(1))).value(), 5);
    }
}

// On SQLite, the steps of a statement's plan that read `table` other than by searching `index`.
QStringList stepsOffIndex(Database& db, const Sent& s, const QString& table, const QString& index) {
    const QRegularExpression reads("\\b" + table + "\\b");
    const QRegularExpression byIndex("^SEARCH " + table + " USING (COVERING )?INDEX " + index + " \\(");
    QStringList off;
    for (const Row& r : db.rows("explain query plan " + s.sql, s.params)) {
        const QString step = r.value("detail").toString();
        if (reads.match(step).hasMatch() && !byIndex.match(step).hasMatch()) off << step;
    }
    return off;
}

// The faults of a statement meant to find its rows through `index`: on SQLite any other way of
// reading the table, on PostgreSQL reading it whole (query_plan.h).
QStringList indexFaults(TestWorld& w, const Sent& s, const QString& table, const QString& index) {
    return w.onPostgres() ? planFaultsIn(w.db, s) : stepsOffIndex(w.db, s, table, index);
}

// Every statement of the day's lists finds its rows through the index of its own condition,
// however big the shop: the birthdays by birthday, the due follow-ups and events by date. What they
// find is few and sorted by card (a sort SQLite may make); none reads a whole table of members,
// lines or events, nor walks the index on card numbers from a page's last card.
TEST(ReminderPlans, EachListIsFoundThroughTheIndexOfItsCondition) {
    TestWorld w(true);
    analyzeOnPostgres(w.db);
    const QDate today = w.clock.today();
    const struct {
        const char* name;
        PagedQuery query;
        const char* index;
    } lists[] = {
        {"birthdays", birthdayMembers(today), "ix_khkhb_csrq"},
        {"birthdays with 02-29", birthdayMembers(QDate(2023, 2, 28)), "ix_khkhb_csrq"},
        {"due follow-ups", dueConsumptionReminders(today), "ix_xhmxb_tsrq"},
        {"due events", dueEvents(today), "ix_fydqtsxmb_dqrq"},
    };
    for (const auto& l : lists) {
        PagedQuery q = l.query;
        if (w.onPostgres()) q.index.clear(); // as QueryModel sends it there
        for (const Sent& s : statementsOf(q)) {
            const QStringList faults = indexFaults(w, s, q.table, l.index);
            EXPECT_TRUE(faults.isEmpty()) << l.name << ": " << s.sql.toStdString() << "\n"
                                          << faults.join("\n").toStdString();
        }
    }

    // The check itself catches a statement reading the events or the members whole, and on SQLite
    // a due list that leaves the choice of index to the store.
    PagedQuery unguided = dueEvents(today);
    unguided.index.clear();
    const struct {
        const char* name;
        Sent sent;
        const char* table;
        const char* index;
        bool sqliteOnly;
    } caught[] = {
        {"events by flag",
         {"select * from fy_fydqtsxmb where sfcl= :sfcl", {{":sfcl", "否"}}},
         "fy_fydqtsxmb",
         "ix_fydqtsxmb_dqrq",
         false},
        {"members by birthday text",
         {"select * from fy_khkhb where substr(csrq, 1, 2)= :m", {{":m", "03"}}},
         "fy_khkhb",
         "ix_khkhb_csrq",
         false},
        {"events after a card", statementsOf(unguided)[2], "fy_fydqtsxmb", "ix_fydqtsxmb_dqrq", true},
    };
    for (const auto& c : caught) {
        if (c.sqliteOnly && w.onPostgres()) continue;
        EXPECT_FALSE(indexFaults(w, c.sent, c.table, c.index).isEmpty()) << c.name;
    }
}

} // namespace
