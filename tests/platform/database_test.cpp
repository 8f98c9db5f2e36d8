#include "support/test_world.h"
#include <QDir>

#include <gtest/gtest.h>

// The guard is what makes every business operation all or nothing.
TEST(Transaction, RollsBackEverythingWhenNotCommitted) {
    TestWorld w;
    {
        Transaction tx(w.db);
        w.db.exec("insert into fy_ygb(ygxm) values('甲')");
    }
    EXPECT_EQ(w.count("fy_ygb"), 0);
}

TEST(Transaction, InnerGuardLeftWithoutCommitDoomsTheOuter) {
    TestWorld w;
    {
        Transaction outer(w.db);
        w.db.exec("insert into fy_ygb(ygxm) values('甲')");
        {
            Transaction inner(w.db);
            w.db.exec("insert into fy_ygb(ygxm) values('乙')");
        }
        outer.commit();
    }
    EXPECT_EQ(w.count("fy_ygb"), 0);
    EXPECT_FALSE(w.db.inTransaction());
}

TEST(Transaction, NestedCommitsLandTogether) {
    TestWorld w;
    {
        Transaction outer(w.db);
        {
            Transaction inner(w.db);
            w.db.exec("insert into fy_ygb(ygxm) values('乙')");
            inner.commit();
        }
        w.db.exec("insert into fy_ygb(ygxm) values('甲')");
        outer.commit();
    }
    EXPECT_EQ(w.count("fy_ygb"), 2);
}

TEST(Transaction, ExceptionInsideRollsBack) {
    TestWorld w;
    try {
        Transaction tx(w.db);
        w.db.exec("insert into fy_ygb(ygxm) values('甲')");
        w.db.exec("insert into no_such_table values(1)");
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(w.count("fy_ygb"), 0);
}

TEST(Database, UniqueViolationIsReportedAsConstraint) {
    TestWorld w;
    try {
        w.db.exec("insert into fy_khkhb(fykh) values('0000')");
        FAIL() << "duplicate card number accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConstraint());
    }
}

TEST(Database, DatesRoundTripAsDates) {
    TestWorld w;
    const QDate d(2024, 2, 29);
    const QDateTime t(QDate(2024, 3, 1), QTime(23, 59, 58));
    w.db.exec("insert into yhczrz(yhmc,sbsj,xbsj,drq) values('a','x','x',:d)", {{":d", d}});
    w.db.exec("insert into fy_sffsb(jylsh,sj,drq) values('j',:t,:d)", {{":t", t}, {":d", d}});
    EXPECT_EQ(dbDate(w.scalar("select drq from yhczrz")), d);
    EXPECT_EQ(dbDateTime(w.scalar("select sj from fy_sffsb")), t);
    // Range filters on dates include both ends.
    EXPECT_EQ(w.count("yhczrz", "drq>= :a and drq<= :b", {{":a", d}, {":b", d}}), 1);
}

TEST(Database, NamedParametersCarryQuotesAsData) {
    TestWorld w;
    const QString hostile = "x'); delete from fy_khkhb; --";
    w.db.exec("insert into fy_ygb(ygxm) values(:n)", {{"n", hostile}});
    EXPECT_EQ(w.scalar("select ygxm from fy_ygb").toString(), hostile);
    EXPECT_EQ(w.count("fy_khkhb"), 1);
}

TEST(Database, ScratchListsArePrivateToTheConnection) {
    TestWorld a;
    a.db.exec("insert into fy_xhmxlsb(pzhm) values('p')");
    Database other("other-connection");
    QString error;
    ASSERT_TRUE(a.openAnotherConnection(other, &error)) << error.toStdString();
    EXPECT_EQ(other.scalar("select count(*) from fy_xhmxlsb").toInt(), 0);
    other.exec("insert into fy_xhmxlsb(pzhm) values('q')");
    EXPECT_EQ(a.count("fy_xhmxlsb"), 1);
    EXPECT_EQ(a.count("fy_xhmxlsb", "pzhm='p'"), 1);
}
