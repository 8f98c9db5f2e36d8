/*
 * Tests the per-day summary tables sum_card_day, sum_goods_day and sum_takings_day against the
 * fy_xhmxb lines and fy_sffsb payments they total. The first test edits the source tables with
 * plain SQL. After each edit it requires daily::differences to find no day whose stored totals
 * disagree with the records. The second test spoils the summary tables directly and expects the
 * same check to notice. It then expects daily::rebuild, run in a committed transaction, to bring
 * the tables back in line.
 */
#include "core/daily_summaries.h"

#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

// Lines and payments written, changed and deleted by hand, as an import or a clean-up would: the
// totals per day follow every change, and the check finds a total that does not.
struct DailySummaries : ::testing::Test {
    TestWorld w;
    // Inserts one consumption line for a card and day, timed at 10:00 that day, with cbje null and
    // spmc defaulting to 面部护理.
    void line(const char* fykh, const char* drq, double hjje, const char* spmc = "面部护理") {
        w.db.exec("insert into fy_xhmxb(pzhm,fykh,fyxm,fydj,spmc,spbh,sslb,dj,sl,hjje,xhcs,cbje,drq,sj) "
                  "values('XH1', :k, '某人', '金卡', :s, 'SP1', '服务类', 64, 1, :a, 1, null, :d, :t)",
                  {{":k", fykh},
                   {":s", spmc},
                   {":a", hjje},
                   {":d", QDate::fromString(drq, Qt::ISODate)},
                   {":t", QDateTime(QDate::fromString(drq, Qt::ISODate), QTime(10, 0))}});
    }
    // Reads one sum_card_day column for a card and day. The column name is pasted into the SQL
    // text, while the card and the day are bound.
    QVariant card(const char* what, const char* fykh, const char* drq) {
        return w.db.scalar(QString("select %1 from sum_card_day where fykh= :k and drq= :d").arg(what),
                           {{":k", fykh}, {":d", QDate::fromString(drq, Qt::ISODate)}});
    }
};

TEST_F(DailySummaries, InsertsChangesAndDeletesOfRecordsMoveTheirDaysTotals) {
    line("8001", "2024-03-04", 64);
    line("8001", "2024-03-04", 36);
    line("8001", "2024-03-05", 10);
    line("8002", "2024-03-05", 5, "修眉");
    // 8001 has two lines on 03-04, so its total is 64 + 36 = 100 and its line count is 2.
    EXPECT_DOUBLE_EQ(card("hjje", "8001", "2024-03-04").toDouble(), 100);
    EXPECT_EQ(card("lines", "8001", "2024-03-04").toInt(), 2);
    // last_iid must equal the largest iid among that card's lines of that day.
    const int latest =
        w.db.scalar("select max(iid) from fy_xhmxb where fykh='8001' and drq='2024-03-04'").toInt();
    EXPECT_EQ(card("last_iid", "8001", "2024-03-04").toInt(), latest);

    // The changes run in order, each on what the earlier ones left. For example, the first change
    // raises 8001's line of 10 to 11, which is how the second change finds it by hjje = 11.
    const struct {
        const char* what;
        const char* sql;
    } changes[] = {
        {"an amount corrected", "update fy_xhmxb set hjje = hjje + 1 where fykh = '8001'"},
        {"a line moved to another day", "update fy_xhmxb set drq = '2024-03-06' where hjje = 11"},
        {"a card's number changed", "update fy_xhmxb set fykh = '8009' where fykh = '8002'"},
        {"the latest line of a day deleted",
         "delete from fy_xhmxb where iid = (select max(iid) from fy_xhmxb where drq = '2024-03-04')"},
        {"a cost without a value", "update fy_xhmxb set cbje = null, sl = null"},
        {"a payment",
         "insert into fy_sffsb(jylsh,fykh,sffs,sfje,xsje,czy,drq,sj,bz) values('XH1','8001','现金',"
         "50,50,'admin','2024-03-05','2024-03-05 10:00:00','消费')"},
        {"a payment's mode changed", "update fy_sffsb set sffs = '微信' where jylsh = 'XH1'"},
        {"the records of a day cleared", "delete from fy_xhmxb where drq <= '2024-03-05'"},
        {"every payment cleared", "delete from fy_sffsb"},
    };
    for (const auto& c : changes) {
        // A failing change is reported with its description and the differences found, and the
        // loop still goes on to the next change.
        w.db.exec(c.sql);
        const QStringList differences = daily::differences(w.db);
        EXPECT_TRUE(differences.isEmpty()) << c.what << ":\n" << differences.join('\n').toStdString();
    }
    // Cleared days leave no row behind.
    EXPECT_EQ(w.db.scalar("select count(*) from sum_takings_day").toInt(), 0);
    // After clearing, only the line moved to 03-06 is left. Summary rows may remain after 03-05
    // but none on or before it.
    EXPECT_EQ(w.db.scalar("select count(*) from sum_card_day where drq <= '2024-03-05'").toInt(), 0);
}

TEST_F(DailySummaries, TheCheckFindsATotalThatDisagreesAndARebuildMendsIt) {
    line("8001", "2024-03-04", 64);
    line("8002", "2024-03-04", 64);
    // The check must start clean, so whatever it finds after a spoiler comes from that spoiler
    // alone.
    ASSERT_TRUE(daily::differences(w.db).isEmpty());
    const char* const spoilers[] = {
        "update sum_goods_day set hjje = hjje + 0.01",
        "delete from sum_card_day where fykh = '8002'",
        "insert into sum_takings_day(drq,czy,sffs,bz,sfje,payments) "
        "values('2024-03-04','admin','现金','消费',1,1)",
        "update sum_card_day set last_iid = 0",
    };
    // Each iteration ends with a rebuild, so every spoiler is tried on sound tables rather than on
    // top of the previous one.
    for (const char* spoil : spoilers) {
        w.db.exec(spoil);
        EXPECT_FALSE(daily::differences(w.db).isEmpty()) << spoil;
        // The rebuild runs in a transaction that is committed before the check, so differences
        // reads the rebuilt rows.
        Transaction tx(w.db);
        daily::rebuild(w.db);
        tx.commit();
        EXPECT_TRUE(daily::differences(w.db).isEmpty()) << spoil;
    }
}

} // namespace
