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

// Statements are written with SQLite's case-insensitive "like". PostgreSQL compares a column with
// a bound prefix both lowered, which an index on the lowered column serves; any "like" it cannot
// take apart safely becomes "ilike", which matches the same but slowly. SQLite's stay as written.
// Translated again, a statement stays as it is.
TEST(Dialect, PrefixLookUpsBecomeLoweredLikesOnPostgres) {
    const Dialect postgres(Dialect::Postgres);
    const struct {
        const char* sql;
        const char* postgres;
    } cases[] = {
        {"select * from fy_khkhb where fykh like :fykh escape '\\'",
         "select * from fy_khkhb where lower(fykh) like lower(:fykh) escape '\\'"},
        {"fykh like :a escape '\\' or pyzjh LIKE :b escape '\\' and (k.lxdh like :c) order by fykh",
         "lower(fykh) like lower(:a) escape '\\' or lower(pyzjh) like lower(:b) escape '\\' and "
         "(lower(k.lxdh) like lower(:c)) order by fykh"},
        {"select fykh like :p as found, 'a like b' from t", "select lower(fykh) like lower(:p) as found, "
                                                            "'a like b' from t"},
        {"where not fykh like :p", "where not lower(fykh) like lower(:p)"},
        // Forms it does not take apart: an operator binding tighter on either side, an expression,
        // a literal pattern, "not like".
        {"where a || fykh like :p", "where a || fykh ilike :p"},
        {"where fykh like :p || '%'", "where fykh ilike :p || '%'"},
        {"where upper(fykh) like :p", "where upper(fykh) ilike :p"},
        {"where fykh like 'A%'", "where fykh ilike 'A%'"},
        {"where fykh not like :p", "where fykh not ilike :p"},
        {"where fykh like :p escape '#' collate \"C\"", "where fykh ilike :p escape '#' collate \"C\""},
        // SQLite's unary "+" that keeps a column's index out of the plan; PostgreSQL has none for
        // text. Other plus signs stay.
        {"select * from t where (fykh like :p) and +fykh > :k order by fykh",
         "select * from t where (lower(fykh) like lower(:p)) and fykh > :k order by fykh"},
        {"select count(*) from t where +iid < :k and a + b > 1 and c = +1 and d = '+x'",
         "select count(*) from t where iid < :k and a + b > 1 and c = +1 and d = '+x'"},
        // Words and parameters that merely contain "like", and "like" in quoted text.
        {"select likes, dislike from t where x= :like", "select likes, dislike from t where x= :like"},
        {"select 'fykh like :p' as \"like\"", "select 'fykh like :p' as \"like\""},
    };
    for (const auto& c : cases) {
        const QString translated = postgres.translate(c.sql);
        EXPECT_EQ(translated, QString(c.postgres)) << c.sql;
        EXPECT_EQ(postgres.translate(translated), translated) << "translated again: " << c.sql;
        EXPECT_EQ(Dialect(Dialect::Sqlite).translate(c.sql), QString(c.sql));
    }
}
