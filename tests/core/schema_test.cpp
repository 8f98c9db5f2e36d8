/*
 * Tests the store's schema and how it is opened. After a first start every table has exactly the
 * listed columns in order, system rows and admin's grants are seeded, and reopening or migrating
 * again neither loses data nor seeds a second time. Upgrade tests roll schema_version back to an
 * older number, undo what later steps did, reopen through openStore and check that those steps run
 * again to bring data and indexes in line. Other tests cover file permissions, a corrupt file, a
 * held write lock and when planner statistics are gathered. onPostgres() picks the catalog queries
 * for either database.
 */
#include "core/schema.h"
#include "core/store.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/test_world.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

QStringList columnsOf(Database& db, const QString& table) {
    QStringList out;
    // record() gives field names in column order, so the comparisons below also check the order.
    const QSqlRecord rec = db.handle().record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    if (out.isEmpty()) {
        // Temporary tables are not listed by the driver's record(); ask SQLite itself.
        for (const Row& r : db.rows("select name from pragma_table_info(:t)", {{":t", table}}))
            out << r.value("name").toString();
    }
    return out;
}

} // namespace

TEST(Schema, EveryTableAndColumnAfterFirstStart) {
    TestWorld w;
    // The expected columns of each table, in their order; a mismatch is reported under the table's
    // name.
    const QMap<QString, QStringList> expected = {
        {"fy_khkhb",
         {"iid",  "fykh",  "fyxm",   "pyzjh",   "fymm", "fydj", "fyzk", "yhfs",   "yhfssm", "ckje", "kxhje",
          "fyjf", "fyzjf", "ljxhje", "bcyjedh", "ycs",  "yxrq", "sfky", "Sfzzsj", "bzsm",   "cphm", "csrq",
          "dwzy", "lxdh",  "email",  "ppxh",    "lxdz", "qtxx", "xslc", "clys",   "drq",    "sj"}},
        {"fy_gsb", {"fykh", "fyxm", "gsbz", "gsrq"}},
        {"fy_hkb", {"fykh", "xfykh", "fyxm", "yckje", "ykxhje", "yljxhje", "yfyjf", "hkrq"}},
        {"fy_tkb", {"fykh", "fyxm", "tkje", "tkrq", "czy"}},
        {"fy_fydqtsxmb", {"iid", "fykh", "fyxm", "pyzjh", "sjmc", "dqrq", "bzsm", "sfcl"}},
        {"fy_tsb", {"iid", "sjmc"}},
        {"fy_czb", {"iid",   "jylsh", "fykh", "fyxm", "pyzjh", "yhfs", "yhfssm", "fydj", "jfrq", "ckje",
                    "kxhje", "czy",   "bzsm", "jfsj", "ckbz",  "fkfs", "yye",    "xye",  "cphm", "ppxh"}},
        {"fy_sffsb",
         {"iid", "jylsh", "fykh", "fyxm", "sffs", "sfje", "xsje", "czkxhje", "xykxhje", "djjxhje", "czy",
          "drq", "sj", "bz"}},
        {"fy_xhhzb",
         {"iid",  "pzhm",  "fykh",    "fyxm", "fydj", "yhfs", "cphm", "ppxh", "ysje", "ssje", "fkfs", "xsje",
          "ckje", "xykje", "djjfkje", "sdjf", "xhcs", "yye",  "xye",  "drq",  "sj",   "bzsm", "czy"}},
        {"fy_zdzjeb", {"fykh", "fyxm", "fydj", "yhfs", "ljxhje", "zhje", "yxje", "drq"}},
        {"fy_phb", {"fykh", "fyxm", "cphm", "yhfs", "fydj", "zsl", "zxhcs", "zhjje"}},
        {"fy_dhspszb", {"iid", "spbh", "spmc", "pyzjh", "dhjf", "kcsl"}},
        {"fy_splbszb", {"iid", "lbmc"}},
        {"fy_spmcszb",
         {"iid", "sslb", "spmc", "pyzjh", "spdw", "xsdj", "jhdj", "spsl", "zzdz", "tcfs", "tcl", "tcje",
          "sfcyjf", "sfcykc", "bzsm", "spbh"}},
        {"fy_jhb",
         {"spbh", "spmc", "sslb", "pyzjh", "dw", "jhdj", "xsdj", "jhsl", "jhje", "jhrq", "czy", "bz"}},
        {"fy_spxhhtsb", {"iid", "spmc", "tsjg"}},
        {"fy_tcb", {"tcmc", "fwxm", "kycs", "jfje"}},
        {"fy_zzszb", {"iid", "jbmc", "fwzk", "cpzk", "jfstart", "jfend"}},
        {"fy_yhfsszb", {"iid", "yhmc", "yhzl", "ckyhl", "ljxhje", "zhje", "yhsm"}},
        {"fy_ygb", {"iid", "ygxm", "pyzjh", "lxdh", "lxdz", "bzsm"}},
        {"userk", {"dm", "loginuser", "pd", "grant1", "userid", "yfjejx"}},
        {"fcd", {"ownerename", "ownercname"}},
        {"scd", {"ownerename", "funcename", "funccname"}},
        {"yhqxb", {"loginuser", "funcename", "funccname"}},
        {"yhczrz", {"yhid", "yhmc", "sbsj", "xbsj", "drq"}},
        {"x_yyb",
         {"iid", "djh", "khkh", "khmc", "tell", "addr", "yysj", "drq", "jsbh", "jsxm", "czy", "sfjs"}},
        {"fy_qtcsb",
         {"dleft", "dyfs", "strgsmc", "strgsdz", "strgsdh", "strqtxx", "dyetx", "dxhjezjf", "strkz"}},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // PostgreSQL folds unquoted names to lower case; statements name columns either way.
        const QStringList columns = w.onPostgres() ? it.value().join(',').toLower().split(',') : it.value();
        // Comparing whole lists catches an extra, missing or reordered column.
        EXPECT_EQ(columnsOf(w.db, it.key()), columns) << it.key().toStdString();
    }
}

// Copies from a working list to its permanent twin take every column in order.
TEST(Schema, CopiedPairsHaveIdenticalColumns) {
    TestWorld w;
    // Each working list is paired with its permanent twin; a positional copy would misplace values
    // if their columns differed in number or order.
    const QList<QPair<QString, QString>> pairs = {
        {"fy_xhmxlsb", "fy_xhmxb"}, {"fy_jfdhlsb", "fy_jfdhb"}, {"fy_csxhxmb", "fy_csxhxmb_bak"}};
    for (const auto& p : pairs) {
        const QStringList a = columnsOf(w.db, p.first);
        // An empty list would let the equality pass on two missing tables, so a missing first
        // table fails here.
        ASSERT_FALSE(a.isEmpty()) << p.first.toStdString();
        EXPECT_EQ(a, columnsOf(w.db, p.second)) << p.first.toStdString();
    }
    EXPECT_EQ(columnsOf(w.db, "fy_csxhxmb"),
              QStringList({"iid", "jylsh", "fykh", "fyxm", "fwmc", "pyzjh", "sslb", "kycs", "bcjf", "jfrq"}));
    // fy_xhmxb has 30 columns, which pins the width of the pair as well as their match.
    EXPECT_EQ(columnsOf(w.db, "fy_xhmxb").size(), 30);
}

TEST(Schema, SystemRowsSeeded) {
    TestWorld w;
    // Card 0000 is seeded in fy_khkhb, with ycs 0, and in fy_gsb.
    EXPECT_EQ(w.scalar("select fydj from fy_khkhb where fykh='0000'").toString(), "无卡客户");
    EXPECT_EQ(w.scalar("select gsbz from fy_gsb where fykh='0000'").toString(), "否");
    EXPECT_EQ(w.scalar("select ycs from fy_khkhb where fykh='0000'").toDouble(), 0);
    EXPECT_EQ(w.count("fy_zzszb", "jbmc='无卡客户'"), 1);
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='无优惠'"), 1);
    EXPECT_EQ(w.count("fy_splbszb", "lbmc in ('服务类','产品类')"), 2);
    // fy_qtcsb holds exactly one row, the row the parameter saves update.
    EXPECT_EQ(w.count("fy_qtcsb"), 1);
    EXPECT_EQ(w.scalar("select userid from userk where dm='admin'").toString(), "001");
    // The catalogue names the menu's component names.
    EXPECT_EQ(w.count("fcd"), 6);
    EXPECT_EQ(w.count("scd", "funcename='s_fyksz' and ownerename='m_jcsjgl'"), 1);
    EXPECT_EQ(w.count("scd", "funcename='s_czyrzcx'"), 1);
    // admin holds one yhqxb grant for each fcd and scd row, which is every menu and function.
    EXPECT_EQ(w.count("yhqxb", "loginuser='admin'"), w.count("fcd") + w.count("scd"));
    // No clear-text factory password anywhere.
    EXPECT_NE(w.scalar("select pd from userk where dm='admin'").toString(), QString(kTestAdminPassword));
    EXPECT_EQ(w.count("fy_khkhb"), 1); // no demo rows unless asked
}

TEST(Schema, DemoDataGivesEveryScreenSomethingToShow) {
    // TestWorld(true) is the store with demo data.
    TestWorld w(true);
    EXPECT_GE(w.count("fy_zzszb"), 3);
    EXPECT_GE(w.count("fy_spmcszb"), 12);
    EXPECT_GE(w.count("fy_ygb"), 3);
    EXPECT_GE(w.count("fy_khkhb"), 4);
    // The demo data has as many fy_gsb rows as members, and as many fy_sffsb rows as fy_czb
    // records.
    EXPECT_EQ(w.count("fy_gsb"), w.count("fy_khkhb"));
    EXPECT_EQ(w.count("fy_czb"), w.count("fy_sffsb"));
}

TEST(Schema, MigrateIsSafeToRunAgain) {
    TestWorld w;
    // A second migrate on a current store changes neither the version nor the seeded rows.
    schema::migrate(w.db);
    EXPECT_EQ(schema::version(w.db), schema::kCurrentVersion);
    EXPECT_EQ(w.count("fy_khkhb"), 1);
}

TEST(Store, ReopeningKeepsDataAndDoesNotSeedAgain) {
    TestWorld w;
    // After a reopen through openStore, the inserted employee is still there and userk still has a
    // single row, so seeding ran only on the first start.
    w.db.exec("insert into fy_ygb(ygxm) values('甲')");
    w.db.close();
    QString error;
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error)) << error.toStdString();
    EXPECT_EQ(w.count("fy_ygb"), 1);
    EXPECT_EQ(w.count("userk"), 1);
}

TEST(Store, FileAndFolderAreTheOwnersOnly) {
    TestWorld w;
    const QString file = storeFilePath(w.home());
    // The store file must have no group or other read bit, and its folder no other read or search
    // bit.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(QFile::permissions(QFileInfo(file).path()) & (QFileDevice::ReadOther | QFileDevice::ExeOther),
              0);
}

TEST(Store, UnreadableDatabaseFailsToOpen) {
    QTemporaryDir dir;
    // The store's path is filled with 4096 bytes of 'x', so opening meets a file that is not a
    // database.
    QDir(dir.path()).mkpath("dat");
    QFile f(storeFilePath(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x')); // not a database
    f.close();
    Settings s;
    FixedClock clock(QDateTime::currentDateTime());
    Database db("broken");
    QString error;
    // openStore must fail, fill in the error and leave the connection closed.
    EXPECT_FALSE(openStore(db, dir.path(), s, clock, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db.isOpen());
}

TEST(Store, StartsWhileAnotherProgramHoldsTheWriteLock) {
    TestWorld w;
    Transaction busy(w.db); // another program in the middle of a checkout
    w.db.exec("insert into fy_ygb(ygxm) values('甲')");
    Database second("second");
    QString error;
    // The lock is never released here, so a start that wanted to write would fail once the busy
    // timeout ran out.
    ASSERT_TRUE(openStore(second, w.home(), w.settings, w.clock, &error)) << error.toStdString();
    // The second connection reads the current version, which a start that found nothing to write
    // can report under the lock.
    EXPECT_EQ(schema::version(second), schema::kCurrentVersion);
}

TEST(Schema, AnOlderDatabaseIsMigratedInPlace) {
    TestWorld w;
    // Dropping a later step's index and its version rows means the reopen must run every step
    // after version 1 again.
    w.db.exec("drop index ix_khkhb_pyzjh_ci");
    w.db.exec("delete from schema_version where version > 1");
    w.db.close();
    QString error;
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error)) << error.toStdString();
    EXPECT_EQ(schema::version(w.db), schema::kCurrentVersion);
    // The dropped index is back, as shown by pg_indexes or sqlite_master.
    EXPECT_TRUE(w.db.exists(w.onPostgres() ? "select 1 from pg_indexes where indexname='ix_khkhb_pyzjh_ci'"
                                           : "select 1 from sqlite_master where name='ix_khkhb_pyzjh_ci'"));
}

// Initials stored before people's names took the surname reading are brought in line at the next
// start, so the counter finds 曾丽 by "zl"; codes an operator typed for an employee, goods and
// history are left as they are.
TEST(Schema, PeoplesInitialsAreRecomputedWithTheSurnameReading) {
    TestWorld w;
    struct Member {
        const char *fykh, *fyxm, *stored, *expected;
    };
    // From the cases: cl becomes zl and wcg becomes ycg, zs is kept as it matches, and an empty
    // code is filled in as sj.
    const Member members[] = {{"9101", "曾丽", "cl", "zl"},
                              {"9102", "尉迟恭", "wcg", "ycg"},
                              {"9103", "张三", "zs", "zs"},
                              {"9104", "单军", "", "sj"}};
    for (const Member& m : members) {
        w.db.exec("insert into fy_khkhb(fykh,fyxm,pyzjh) values(:k,:n,:p)",
                  {{":k", m.fykh}, {":n", m.fyxm}, {":p", m.stored}});
    }
    struct Employee {
        const char *ygxm, *stored, *expected;
    };
    const Employee employees[] = {{"曾强", "cq", "zq"},           // filled in from the name
                                  {"单芳", "", "sf"},             // none
                                  {"翟敏", "xiaomin", "xiaomin"}, // typed by the operator
                                  {"覃雪", "tx2", "tx2"}};
    // Employee codes: cq becomes zq and an empty code becomes sf, while xiaomin and tx2 are kept
    // as typed.
    for (const Employee& e : employees) {
        w.db.exec("insert into fy_ygb(ygxm,pyzjh) values(:n,:p)", {{":n", e.ygxm}, {":p", e.stored}});
    }
    // Goods and a recharge record with their own codes, which the step must leave alone.
    w.db.exec("insert into fy_spmcszb(spmc,pyzjh) values('单次护理','dchl')");
    w.db.exec("insert into fy_czb(jylsh,fykh,fyxm,pyzjh) values('BK1','9101','曾丽','cl')");
    // Rolling back to version 2 makes the recomputing step run at the next open.
    w.db.exec("delete from schema_version where version > 2");
    w.db.close();

    QString error;
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error)) << error.toStdString();
    EXPECT_EQ(schema::version(w.db), schema::kCurrentVersion);
    for (const Member& m : members) {
        EXPECT_EQ(w.scalar("select pyzjh from fy_khkhb where fykh= :k", {{":k", m.fykh}}).toString(),
                  QString::fromUtf8(m.expected))
            << m.fyxm;
    }
    // The seeded card 0000 is recomputed as well, to wkkh.
    EXPECT_EQ(w.scalar("select pyzjh from fy_khkhb where fykh='0000'").toString(), "wkkh");
    for (const Employee& e : employees) {
        EXPECT_EQ(w.scalar("select pyzjh from fy_ygb where ygxm= :n", {{":n", e.ygxm}}).toString(),
                  QString::fromUtf8(e.expected))
            << e.ygxm;
    }
    EXPECT_EQ(w.scalar("select pyzjh from fy_spmcszb where spmc='单次护理'").toString(), "dchl");
    EXPECT_EQ(w.scalar("select pyzjh from fy_czb where jylsh='BK1'").toString(), "cl");
}

namespace {

// The case-insensitive prefix indexes, by name: table and definition.
QList<Row> prefixIndexes(TestWorld& w) {
    // Both branches select indexes whose names end in _ci, and ordering by name makes the lists
    // comparable row by row.
    return w.db.rows(w.onPostgres()
                         ? "select indexname as name, tablename as tbl, indexdef as def from pg_indexes "
                           "where schemaname=current_schema() and right(indexname, 3)='_ci' order by 1"
                         : "select name, tbl_name as tbl, sql as def from sqlite_master "
                           "where type='index' and substr(name, length(name) - 2)='_ci' order by 1");
}

} // namespace

// A shop whose prefix indexes were made before the look-ups compared lowered text on PostgreSQL
// ends with the indexes a new shop gets: there on the lowered column, on SQLite as they were.
TEST(Schema, AnOlderShopsPrefixIndexesBecomeThoseOfANewShop) {
    TestWorld w;
    const QList<Row> fresh = prefixIndexes(w);
    // A new shop has 13 such indexes.
    ASSERT_EQ(fresh.size(), 13);
    // On PostgreSQL, each index is rebuilt the older way: on the bare column with text_pattern_ops
    // instead of on lower(column), with the column name taken from after lower( in its definition.
    if (w.onPostgres()) {
        static const QRegularExpression lowered("lower\\(\\(?(\\w+)");
        for (const Row& ix : fresh) {
            const QString def = ix.value("def").toString();
            const QString column = lowered.match(def).captured(1);
            ASSERT_FALSE(column.isEmpty()) << def.toStdString();
            const QString name = ix.value("name").toString();
            w.db.exec("drop index " + name);
            w.db.exec(QString("create index %1 on %2 (%3 text_pattern_ops)")
                          .arg(name, ix.value("tbl").toString(), column));
        }
        // The rebuilt set must differ, or the final equality would prove nothing.
        ASSERT_NE(prefixIndexes(w), fresh);
    }
    // Rolling back past version 11 makes the reopen redo the index step. On SQLite the indexes
    // were untouched and must come out the same.
    w.db.exec("delete from schema_version where version > 11");
    w.db.close();

    QString error;
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error)) << error.toStdString();
    EXPECT_EQ(schema::version(w.db), schema::kCurrentVersion);
    // Names, tables and definitions must match those of a new shop.
    EXPECT_EQ(prefixIndexes(w), fresh);
}

TEST(Schema, FunctionsAddedLaterReachOlderShopsOnce) {
    // A shop created before "导入会员" existed: neither the function nor admin's grant of it.
    TestWorld w;
    EXPECT_EQ(w.count("scd", "funcename='s_drfy'"), 1) << "a new store is seeded with it once";
    // The function and admin's grant are removed to match a shop from before it, and another user
    // is given a different grant, so the test can see that no one else receives the new one.
    w.db.exec("delete from scd where funcename='s_drfy'");
    w.db.exec("delete from yhqxb where funcename='s_drfy'");
    w.db.exec("insert into yhqxb(loginuser,funcename,funccname) values('carol','s_fygl','会员管理')");
    // Version 5 comes before the step that adds the function.
    w.db.exec("delete from schema_version where version > 5");
    w.db.close();

    QString error;
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error)) << error.toStdString();
    EXPECT_EQ(schema::version(w.db), schema::kCurrentVersion);
    EXPECT_EQ(w.count("scd", "funcename='s_drfy' and ownerename='m_fykgl'"), 1);
    EXPECT_EQ(w.count("yhqxb", "funcename='s_drfy' and loginuser='admin'"), 1);
    EXPECT_EQ(w.count("yhqxb", "funcename='s_drfy' and loginuser<>'admin'"), 0) << "only the super user";
    EXPECT_EQ(w.count("scd", "funcename='s_fygl'"), 1) << "existing functions are left as they are";
}

namespace {

// Whether the planner holds statistics of the table.
bool analysed(TestWorld& w, const QString& table) {
    // PostgreSQL sets reltuples to -1 for a table never analysed, so 0 or more means statistics
    // exist.
    if (w.onPostgres())
        return w.db.scalar("select reltuples from pg_class where relname= :t", {{":t", table}}).toDouble() >=
               0;
    // SQLite keeps statistics in sqlite_stat1, which exists only once ANALYZE has run.
    if (!w.db.exists("select 1 from sqlite_master where name='sqlite_stat1'")) return false;
    return w.db.exists("select 1 from sqlite_stat1 where tbl= :t", {{":t", table}});
}

} // namespace

// The planner learns the sizes of an existing shop's tables once a schema step changed its
// indexes, and of the tables a session read at close; a new store costs nothing at its first start.
TEST(Schema, PlannerStatisticsAfterAMigrationAndAtClose) {
    {
        TestWorld w(true);
        if (!w.onPostgres()) {
            // A store at its first start has no statistics.
            EXPECT_FALSE(analysed(w, "fy_khkhb")) << "a new store";
        }
        // Rolling back to version 9 makes the reopen run a step that changes indexes.
        w.db.exec("delete from schema_version where version > 9");
        w.db.close();
        QString error;
        ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error)) << error.toStdString();
        // The whole store, not only the table the step indexed.
        EXPECT_TRUE(analysed(w, "fy_khkhb")) << "after a step";
    }
    TestWorld w(true);
    if (w.onPostgres()) return; // the server's autovacuum keeps its statistics
    // A look-up by initials, as the counter's; a unique card number needs no statistics.
    w.db.exists("select 1 from fy_khkhb where pyzjh like 'z%'");
    // Only fy_khkhb was read in this session, so optimizeAtClose analyses it and skips fy_czb.
    schema::optimizeAtClose(w.db);
    EXPECT_TRUE(analysed(w, "fy_khkhb")) << "read through its index this session";
    EXPECT_FALSE(analysed(w, "fy_czb")) << "not read";
    // Inside a transaction nothing is analysed: it would hold the write lock for it.
    Transaction tx(w.db);
    // The statistics are cleared so that an analysis inside the transaction would show up as a new
    // fy_khkhb row.
    w.db.exec("delete from sqlite_stat1");
    schema::refreshStatistics(w.db);
    EXPECT_FALSE(analysed(w, "fy_khkhb"));
}
