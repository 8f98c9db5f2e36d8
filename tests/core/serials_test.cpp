#include "core/serials.h"

#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

void addDeposit(TestWorld& w, const QString& serial) {
    w.db.exec("insert into fy_czb(jylsh) values(:j)", {{":j", serial}});
}

} // namespace

TEST(Serials, FirstOfTheDayPerPrefix) {
    TestWorld w;
    const QDate day(2024, 3, 5);
    EXPECT_EQ(nextSerial(w.db, SerialKind::Appointment, "001", day), "YY24030500100001");
    EXPECT_EQ(nextSerial(w.db, SerialKind::CardIssue, "001", day), "BK2403050010001");
    EXPECT_EQ(nextSerial(w.db, SerialKind::CountPurchase, "001", day), "CS2403050010001");
    EXPECT_EQ(nextSerial(w.db, SerialKind::Recharge, "002", day), "CZ2403050020001");
    EXPECT_EQ(nextSerial(w.db, SerialKind::Consumption, "001", day), "XH2403050010001");
}

TEST(Serials, CountersAreSeparatePerPrefixOperatorAndDay) {
    TestWorld w;
    const QDate day(2024, 3, 5);
    addDeposit(w, "CZ2403050020001");
    addDeposit(w, "CZ2403050020002");
    addDeposit(w, "BK2403050020007"); // other prefix, same column
    addDeposit(w, "CZ2403050010009"); // other operator
    addDeposit(w, "CZ2403040020055"); // other day
    EXPECT_EQ(nextSerial(w.db, SerialKind::Recharge, "002", day), "CZ2403050020003");
    EXPECT_EQ(nextSerial(w.db, SerialKind::CardIssue, "002", day), "BK2403050020008");
    EXPECT_EQ(nextSerial(w.db, SerialKind::Recharge, "003", day), "CZ2403050030001");
    EXPECT_EQ(nextSerial(w.db, SerialKind::Recharge, "002", day.addDays(1)), "CZ2403060020001");
}

TEST(Serials, CounterGrowsPastItsWidthAndKeepsCounting) {
    TestWorld w;
    const QDate day(2024, 3, 5);
    addDeposit(w, "CZ2403050019999");
    EXPECT_EQ(nextSerial(w.db, SerialKind::Recharge, "001", day), "CZ24030500110000");
    addDeposit(w, "CZ24030500110000");
    // Compared as text "9999" would still look largest; the counter is read as a number.
    EXPECT_EQ(nextSerial(w.db, SerialKind::Recharge, "001", day), "CZ24030500110001");
    w.db.exec("insert into x_yyb(djh) values('YY24030500199999')");
    EXPECT_EQ(nextSerial(w.db, SerialKind::Appointment, "001", day), "YY240305001100000");
}

TEST(Serials, ConsumptionCountsOverSummaries) {
    TestWorld w;
    w.db.exec("insert into fy_xhhzb(pzhm) values('XH2403050010004')");
    EXPECT_EQ(nextSerial(w.db, SerialKind::Consumption, "001", QDate(2024, 3, 5)), "XH2403050010005");
}

TEST(Serials, UniqueIndexRefusesADuplicateSerial) {
    TestWorld w;
    addDeposit(w, "CZ2403050010001");
    EXPECT_THROW(addDeposit(w, "CZ2403050010001"), DbError);
    w.db.exec("insert into fy_xhhzb(pzhm) values('XH2403050010001')");
    EXPECT_THROW(w.db.exec("insert into fy_xhhzb(pzhm) values('XH2403050010001')"), DbError);
}
