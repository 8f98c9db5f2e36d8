/*
 * Tests the card list operations from card_list_ops.h against a test database: the card list
 * searches, the member exports and their points threshold, the counter and appointment look-ups,
 * the password checks, and the query plans of the look-up statements. Most checks run a statement
 * through cardNumbers, which pages it through a QueryModel and returns the fykh column in order,
 * so each expected list also fixes the order. Exports that depend on the day read w.clock. The
 * plan test explains every look-up statement with all of its parameters bound.
 */
#include "members/card_list_ops.h"

#include "manage_fixture.h"
#include "support/query_plan.h"
#include "support/test_world.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The demo cards 0000, 8001 (张三, 03-09), 8002 (李四), 8003 (王五), plus members whose numbers
// or names begin with "13".
struct CardListFixture : ::testing::Test {
    // These cards join the demo cards: 1301 and 1302 begin with 13, 9001's name begins with 13,
    // and 9130 only contains 13, which tells a prefix match apart from a contains match.
    TestWorld w{true};
    void SetUp() override {
        insertCard(w.db, {"1301", "赵六", "03-09", "13900000001"});
        insertCard(w.db, {"9001", "13号会员", "03-09", {}});
        insertCard(w.db, {"1302", "钱七", "11-20", {}});
        insertCard(w.db, {"9130", "孙八", "03-09", {}});
    }
};

// One row of the parameterised search; name becomes the test name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P, so it must be a valid identifier.
struct SearchCase {
    const char* name;
    QString text;
    QString birthday;
    QStringList expected;
};

class CardSearchTest : public CardListFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(CardSearchTest, MatchesNumberOrNamePrefixAndExactBirthday) {
    const auto& c = GetParam();
    // searchCards takes the text and the birthday filter; an empty birthday applies no filter, so
    // 1302 is still found for 13.
    EXPECT_EQ(cardNumbers(w.db, searchCards({c.text, c.birthday})), c.expected);
}

// Worked through: 13 matches 1301 and 1302 by number and 9001 by name, but not 9130, where 13 is
// not at the start; adding the birthday drops 1302; 3-9 is read as its zero-padded form; % and _3
// find nothing because both characters are matched literally; and the quoted text is bound as
// data, so it matches no card.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardSearchTest,
    ::testing::Values(SearchCase{"EmptyListsEveryCardInIssueOrder",
                                 "",
                                 "",
                                 {"0000", "8001", "8002", "8003", "1301", "9001", "1302", "9130"}},
                      SearchCase{"NumberOrNameBeginningWith13", "13", "", {"1301", "9001", "1302"}},
                      SearchCase{"BirthdayKeepsOnlyThatDay", "13", "03-09", {"1301", "9001"}},
                      SearchCase{"BirthdayAsTypedWithoutLeadingZeros", "13", "3-9", {"1301", "9001"}},
                      SearchCase{"TypedPercentAndUnderscoreMatchThemselves", "%", "", {}},
                      SearchCase{"UnderscoreIsNoWildcard", "_3", "", {}},
                      SearchCase{"NameIsPrefixNotContains", "三", "", {}},
                      SearchCase{"NamePrefix", "张", "", {"8001"}},
                      SearchCase{"QuoteInTextIsData", "8001' or '1'='1", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardListFixture, EnterSearchIgnoresBirthday) {
    // quickSearchCards takes only the text, so no birthday filter can apply; 13 gives the same
    // three cards as a search without a birthday.
    EXPECT_EQ(cardNumbers(w.db, quickSearchCards("13")), QStringList({"1301", "9001", "1302"}));
}

// As the all-members export shows, the only card here besides A1 to A5 is 0000.
struct ExportFixture : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        // The walk-in card 0000 has no contact phone, no birthday and no points.
        insertCard(w.db, {"A1", "甲", "03-05", "13900000001", 0});
        insertCard(w.db, {"A2", "乙", "3-5", "", 50});
        insertCard(w.db, {"A3", "丙", "03-5", {}, 100});
        insertCard(w.db, {"A4", "丁", {}, "88880000", 150});
        insertCard(w.db, {"A5", "戊", "13-05", {}, 99.5});
    }
    // The threshold is only used by FromPoints.
    QStringList exported(MemberExport kind, double threshold = 0) {
        return cardNumbers(w.db, memberExport(w.clock, kind, threshold));
    }
};

TEST_F(ExportFixture, EachExportSelectsItsMembersByCardNumber) {
    EXPECT_EQ(exported(MemberExport::AllMembers), QStringList({"0000", "A1", "A2", "A3", "A4", "A5"}));
    // An empty contact phone is no phone.
    EXPECT_EQ(exported(MemberExport::WithPhone), QStringList({"A1", "A4"}));
    // FromPoints includes cards at the threshold: with 100, A3 (100) and A4 (150) qualify and A5
    // (99.5) does not; lowering the threshold to 99.5 adds A5.
    EXPECT_EQ(exported(MemberExport::FromPoints, 100), QStringList({"A3", "A4"}));
    EXPECT_EQ(exported(MemberExport::FromPoints, 99.5), QStringList({"A3", "A4", "A5"}));
    EXPECT_TRUE(exported(MemberExport::FromPoints, 1000).isEmpty());
    // WithoutPoints keeps the cards with zero points, 0000 and A1; A2 has 50.
    EXPECT_EQ(exported(MemberExport::WithoutPoints), QStringList({"0000", "A1"}));
}

TEST_F(ExportFixture, BirthdayTodayMatchesOnlyTheExactMonthDayText) {
    // The clock stands at 2024-03-05: "3-5" and "03-5" are malformed and never match.
    EXPECT_EQ(exported(MemberExport::BirthdayToday), QStringList({"A1"}));
    // Moving the clock to a day that no card has leaves the export empty until a card with that
    // month-day text is added.
    w.clock.set(QDateTime(QDate(2024, 12, 31), QTime(9, 0)));
    EXPECT_TRUE(exported(MemberExport::BirthdayToday).isEmpty());
    insertCard(w.db, {"A6", "己", "12-31", {}});
    EXPECT_EQ(exported(MemberExport::BirthdayToday), QStringList({"A6"}));
    // birthdayText zero-pads month and day, which is why the unpadded texts stored for A2 and A3
    // never match.
    EXPECT_EQ(birthdayText(QDate(2024, 3, 5)), "03-05");
}

TEST(PointsThreshold, EmptyAndMalformedAreRefused) {
    struct Case {
        QString text;
        bool ok;
        double value;
    };
    // An empty text, two dots or a lone dot are refused; integer and decimal texts parse to their
    // value.
    for (const Case& c : {Case{"", false, 0}, Case{"100", true, 100}, Case{"0.5", true, 0.5},
                          Case{"1.2.3", false, 0}, Case{".", false, 0}}) {
        const auto parsed = parsePointsThreshold(c.text);
        EXPECT_EQ(parsed.ok(), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(parsed.value(), c.value);
        }
    }
    // The empty case fails with its own message, the one the threshold dialog also shows.
    EXPECT_EQ(parsePointsThreshold("").message(), "指定积分不能为空！");
}

TEST_F(CardListFixture, CounterLookUpSearchesNumberPinyinContactAndMobile) {
    // 7001 stores a contact phone in lxdh, a second number in cphm and the letters zj in pyzjh;
    // Vip7 has a mixed-case card number.
    insertCard(w.db, {"7001", "周九", {}, "02088886666", 0, hashPassword(QString()), "15500000000", "zj"});
    insertCard(w.db, {"Vip7", "吴十", {}, {}, 0, hashPassword(QString()), {}, "ws"});
    struct Case {
        QString text;
        MemberLookup lookup;
        QStringList expected;
    };
    // Worked: 1380000000 is a prefix of the three demo cards' phones; 155 is found through cphm by
    // the counter look-up but not by the appointment one, which still finds zj; 张 is a name and is
    // not searched; V_p finds nothing because the underscore is literal.
    for (const Case& c :
         {Case{"zs", MemberLookup::Counter, {"8001"}},
          Case{"1380000000", MemberLookup::Counter, {"8001", "8002", "8003"}},
          Case{"020888", MemberLookup::Counter, {"7001"}}, Case{"155", MemberLookup::Counter, {"7001"}},
          Case{"155", MemberLookup::Appointment, {}}, Case{"zj", MemberLookup::Appointment, {"7001"}},
          Case{"张", MemberLookup::Counter, {}},
          // Letters match in either case, what is typed as what is stored.
          Case{"ZS", MemberLookup::Counter, {"8001"}}, Case{"vIP", MemberLookup::Counter, {"Vip7"}},
          Case{"V_p", MemberLookup::Counter, {}}}) {
        EXPECT_EQ(cardNumbers(w.db, memberLookup(c.text, c.lookup)), c.expected) << c.text.toStdString();
        // findMembers runs the same look-up but counts at most two, enough to tell none, one and
        // several apart; single holds the card only when exactly one matched.
        const auto found = findMembers(w.db, c.text, c.lookup);
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(found->count, std::min<int>(c.expected.size(), 2));
        EXPECT_EQ(found->single.has_value(), c.expected.size() == 1);
    }
    // For an unknown number cardByNumber gives an empty optional, not an error.
    const auto one = cardByNumber(w.db, "8002");
    ASSERT_TRUE(one.ok() && one.value().has_value());
    EXPECT_EQ(one.value()->value("fyxm").toString(), "李四");
    EXPECT_FALSE(cardByNumber(w.db, "nope").value().has_value());
}

struct PasswordFixture : ::testing::Test {
    TestWorld w{true};
    void SetUp() override {
        insertCard(w.db, {"P1", "有密码", {}, {}, 0, hashPassword("1234")});
        // A clear-text password left in an old database is not a hash and never verifies.
        insertCard(w.db, {"P2", "旧密码", {}, {}, 0, QString("1234")});
    }
};

TEST_F(PasswordFixture, ChecksTheTypedPasswordAgainstTheStoredHash) {
    struct Case {
        QString fykh;
        QString typed;
        bool matches;
    };
    // The empty password is stored hashed too, so 8001 accepts only the empty text; an unknown
    // card gives false rather than an error.
    for (const Case& c : {Case{"P1", "1234", true}, Case{"P1", "4321", false}, Case{"P1", "", false},
                          Case{"8001", "", true}, Case{"8001", "1234", false}, Case{"P2", "1234", false},
                          Case{"0000", "", true}, Case{"missing", "", false}}) {
        const auto matches = memberPasswordMatches(w.db, c.fykh, c.typed);
        ASSERT_TRUE(matches.ok());
        EXPECT_EQ(matches.value(), c.matches) << c.fykh.toStdString() << " / " << c.typed.toStdString();
    }
}

TEST_F(PasswordFixture, OnlyCardsWithAPasswordAskForIt) {
    for (const auto& [fykh, needs] : QList<QPair<QString, bool>>{
             {"0000", false}, {"8001", false}, {"P1", true}, {"P2", true}, {"missing", false}}) {
        const auto needed = memberNeedsPassword(w.db, fykh);
        ASSERT_TRUE(needed.ok());
        EXPECT_EQ(needed.value(), needs) << fykh.toStdString();
    }
}

TEST_F(PasswordFixture, CardChosenInTheListNeedsNoPasswordAnotherCardDoes) {
    // The check is built with the card chosen in the list: that card passes with any typed text,
    // and every other card is checked against its stored hash.
    const MemberPasswordCheck check("P1");
    EXPECT_TRUE(check.accepts(w.db, "P1", "").value());
    EXPECT_TRUE(check.accepts(w.db, "P1", "wrong").value());
    EXPECT_FALSE(check.accepts(w.db, "P2", "1234").value());
    EXPECT_TRUE(check.accepts(w.db, "8001", "").value());
    // memberName gives the name whenever accepts would pass and an empty optional otherwise: 8002
    // fails with x and passes with empty text.
    EXPECT_EQ(check.memberName(w.db, "P1", "wrong").value(), std::optional<QString>("有密码"));
    EXPECT_EQ(check.memberName(w.db, "8002", "x").value(), std::nullopt);
    EXPECT_EQ(check.memberName(w.db, "8002", "").value(), std::optional<QString>("李四"));
    // Nothing is verified without a card chosen in the list.
    const MemberPasswordCheck none;
    EXPECT_FALSE(none.isVerified(""));
    EXPECT_FALSE(none.accepts(w.db, "P1", "").value());
    EXPECT_EQ(memberNameWithPassword(w.db, "P1", "1234").value(), std::optional<QString>("有密码"));
}

} // namespace

namespace {

// Every step of the plan, as SQLite explains it.
QStringList planOf(TestWorld& w, const QString& sql, Params params) {
    // The page-after statement has a placeholder for the last key already shown; binding 1 lets
    // the statement be explained with every parameter set.
    if (sql.contains(":page_after")) params.insert(":page_after", 1);
    QStringList steps;
    for (const Row& r : w.db.rows("explain query plan " + sql, params))
        steps << r.value("detail").toString();
    return steps;
}

// Every step of the plan that reads a whole table: on PostgreSQL, of the big tables (query_plan.h).
QStringList scansOf(TestWorld& w, const QString& sql, Params params) {
    // On SQLite a plan line starting with SCAN reads a whole table, while a SEARCH line goes
    // through an index.
    if (!w.onPostgres()) return planOf(w, sql, params).filter(QRegularExpression("^SCAN "));
    if (sql.contains(":page_after")) params.insert(":page_after", 1);
    // On PostgreSQL planFaultsIn judges the plan instead.
    return planFaultsIn(w.db, {sql, params});
}

TEST(CardLookUps, EveryLookUpStatementUsesAnIndexNeverAFullScan) {
    TestWorld w(true);
    analyzeOnPostgres(w.db);
    const QList<std::pair<const char*, PagedQuery>> lookups{
        {"counter", memberLookup("13")},
        {"appointment", memberLookup("13", MemberLookup::Appointment)},
        {"card list enter", quickSearchCards("13")},
        {"card list search with birthday", searchCards({"13", "03-09"})},
        {"card list search", searchCards({"zs", ""})},
    };
    for (const auto& [name, q] : lookups) {
        // Each look-up is checked in all three forms a paged grid runs: the row count, the first
        // page and the following pages.
        for (const QString& sql : {q.countStatement(), q.pageStatement(0), q.pageAfterStatement()}) {
            const QStringList scans = scansOf(w, sql, q.params);
            EXPECT_TRUE(scans.isEmpty()) << name << ": " << sql.toStdString() << "\n"
                                         << scans.join("\n").toStdString();
        }
    }
    // Reading a single card by its number must go through an index as well.
    const QStringList byNumber = scansOf(w, "select * from fy_khkhb where fykh= :fykh ", {{":fykh", "8001"}});
    EXPECT_TRUE(byNumber.isEmpty()) << byNumber.join("\n").toStdString();
}

} // namespace
