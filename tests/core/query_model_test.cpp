/*
 * Tests QueryModel, which counts a PagedQuery in SQL and then reads rows in pages on demand,
 * holding only a limited number of pages. The fixture fills table t with 1,000 rows. all() and
 * marked() build plain queries, while groupsOf() builds one over a grouped snapshot that the model
 * writes into a temporary table of its own. The tests walk rows forwards and backwards to compare
 * page reads, find rows by key or by column value, and refresh after inserts. They also check that
 * failed reads return errors, and that snapshot tables go away with their model and are rebuilt
 * after a lost connection.
 */
#include "core/rows_model.h"

#include "support/one_store_skip.h"
#include "support/test_world.h"

#include <QAbstractItemModelTester>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A table of 1,000 numbered rows, every third one marked, to read in pages of 256.
struct QueryModelFixture : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        // The key column type comes from the dialect, so the same statement makes an
        // auto-increment key on SQLite and on PostgreSQL. iid therefore runs from 1 to 1000 while
        // n runs from 0 to 999.
        w.db.exec("create table t (iid " + w.db.dialect().autoIncrementKey() + ", n integer, mark text)");
        // One transaction around the 1,000 inserts makes them commit together instead of one by
        // one.
        Transaction tx(w.db);
        for (int i = 0; i < 1000; ++i)
            w.db.exec("insert into t(n, mark) values(:n, :m)", {{":n", i}, {":m", i % 3 == 0 ? "x" : "y"}});
        tx.commit();
    }
    // Builds a query over the whole table with no condition; descending sets the order the model
    // reads in.
    PagedQuery all(bool descending = false) {
        PagedQuery q;
        q.table = "t";
        q.descending = descending;
        return q;
    }
    PagedQuery marked() {
        PagedQuery q = all();
        // Rows with i % 3 == 0 carry x, so 334 of the 1,000 match: n = 0, 3, ..., 999.
        q.where = "mark= :m";
        q.params = {{":m", "x"}};
        return q;
    }
};

TEST_F(QueryModelFixture, CountsInSqlAndReadsRowsInPagesAcrossTheirEdges) {
    QueryModel model(w.db, {{"n", "编号"}});
    // The tester checks every model signal and index call against Qt's model rules and aborts the
    // test on any breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.setQuery(all()).value(), 1000);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.pagesHeld(), 0); // counting reads no row
    // Rows 255/256 and 511/512 lie on either side of page edges, so each one must come from the
    // right page.
    for (int row : {0, 255, 256, 511, 512, 999})
        EXPECT_EQ(model.rowAt(row).value("n").toInt(), row) << row;
    EXPECT_EQ(model.data(model.index(300, 0)).toInt(), 301); // the "序号" column
    // The configured column n is column 1, after the row-number column.
    EXPECT_EQ(model.data(model.index(300, 1)).toString(), "300");
    // Past the last row, rowAt returns an empty Row rather than failing.
    EXPECT_TRUE(model.rowAt(1000).isEmpty());
}

TEST_F(QueryModelFixture, ConditionsAndDescendingOrderGiveTheSameRowsPageAfterPageAsByOffset) {
    // Each query is read twice, once page after page from the start and once from the last row
    // back, and both reads must give the same list.
    for (const PagedQuery& q : {marked(), all(true)}) {
        QueryModel walked(w.db, {});
        ASSERT_TRUE(walked.setQuery(q).ok());
        QList<int> inOrder;
        for (int r = 0; r < walked.rowCount(); ++r)
            inOrder << walked.rowAt(r).value("n").toInt();
        // Backwards, every page is read from its offset.
        QueryModel jumped(w.db, {});
        ASSERT_TRUE(jumped.setQuery(q).ok());
        QList<int> backwards;
        for (int r = jumped.rowCount() - 1; r >= 0; --r)
            backwards.prepend(jumped.rowAt(r).value("n").toInt());
        EXPECT_EQ(inOrder, backwards);
        ASSERT_FALSE(inOrder.isEmpty());
        // marked() matches 334 rows and all() matches 1000.
        EXPECT_EQ(inOrder.size(), q.where.isEmpty() ? 1000 : 334);
        // The order follows the flag: ascending n for the condition, descending n for all(true).
        EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end(),
                                   [&](int a, int b) { return q.descending ? a > b : a < b; }));
    }
}

TEST_F(QueryModelFixture, KeepsOnlyAFewPagesAndFindsARowByItsKey) {
    QueryModel model(w.db, {});
    ASSERT_TRUE(model.setQuery(all()).ok());
    // Touching every row makes the model read all four pages of 256.
    for (int r = 0; r < model.rowCount(); ++r)
        model.rowAt(r);
    // Older pages are dropped as new ones are read, so the count never goes above kPagesKept.
    EXPECT_LE(model.pagesHeld(), QueryModel::kPagesKept);
    // rowOfKey maps an iid to its row. iid 1 is row 0 and iid 700 is row 699, because iid starts
    // at 1 and n at 0; a key that is not present gives -1.
    EXPECT_EQ(model.rowOfKey(1), 0);
    EXPECT_EQ(model.rowOfKey(700), 699);
    EXPECT_EQ(model.rowOfKey(5000), -1);
    // rowWhere finds a row by the value of a named column, here n = 699 at row 699.
    EXPECT_EQ(model.rowWhere("n", 699), 699);
    EXPECT_EQ(model.rowWhere("n", 5000), -1);

    ASSERT_TRUE(model.setQuery(marked()).ok());
    EXPECT_EQ(model.rowOfKey(4), 1); // n = 3 is the second marked row
    // iid 2 holds n = 1, which is not marked, so it has no row under this query.
    EXPECT_EQ(model.rowOfKey(2), -1);
}

TEST_F(QueryModelFixture, RefreshShowsNewRowsAndAFailedReadIsAnErrorNotAnEmptyList) {
    QueryModel model(w.db, {});
    ASSERT_TRUE(model.setQuery(all()).ok());
    // An insert behind the model's back shows only after refresh, which recounts to 1001.
    w.db.exec("insert into t(n, mark) values(1000, 'x')");
    EXPECT_EQ(model.refresh().value(), 1001);
    EXPECT_EQ(model.rowAt(1000).value("n").toInt(), 1000);

    QString failure;
    QObject::connect(&model, &QueryModel::readFailed, [&](const QString& m) { failure = m; });
    // With the table dropped, refresh returns a failed Outcome instead of reporting zero rows.
    w.db.exec("drop table t");
    EXPECT_FALSE(model.refresh().ok());
    PagedQuery broken = all();
    broken.table = "missing_table";
    // setQuery on a missing table also fails, with a message that names the table.
    const auto counted = model.setQuery(broken);
    ASSERT_FALSE(counted.ok());
    EXPECT_TRUE(counted.message().contains("missing_table"));
}

// The 1,000 rows grouped by n % 300 into 300 groups, ranked by their sum: a list the model
// keeps as a snapshot of its own.
PagedQuery groupsOf(const QString& mark = {}) {
    using S = PagedQuery::Snapshot;
    PagedQuery q;
    // The snapshot gives its columns and types, its select list, the source table t, a fourth part
    // left empty, and a tail with the group-by. The condition and its parameter are added only
    // when a mark is given.
    q.snapshot = S{{{"g", S::Integer}, {"total", S::Integer}},
                   "n % 300 as g, sum(n) as total",
                   "t",
                   {},
                   (mark.isEmpty() ? QString() : " where mark= :m") + " group by n % 300"};
    if (!mark.isEmpty()) q.params = {{":m", mark}};
    // The paged table and the count both read kSnapshot instead of t, so paging reads the kept
    // grouped rows, and twice is derived per read in the subselect.
    q.table = "(select g, total, total * 2 as twice from " + PagedQuery::kSnapshot + ") stat_list";
    q.count = "select count(*) from " + PagedQuery::kSnapshot;
    // Ties on total are broken by g, so the order is total and stays the same across pages.
    q.order = {"total desc", "g"};
    return q;
}

// Counts this connection's temporary tables whose names start with stat_snapshot, from the
// PostgreSQL catalog or from SQLite's temp master, to see how many snapshots are kept.
int snapshotTables(Database& db) {
    return db
        .scalar(
            db.dialect().kind() == Dialect::Postgres
                ? "select count(*) from pg_class where relkind = 'r' and relnamespace = pg_my_temp_schema() "
                  "and relname like 'stat_snapshot%'"
                : "select count(*) from sqlite_temp_master where type = 'table' and name like "
                  "'stat_snapshot%'")
        .toInt();
}

// Reads every group forwards or backwards and checks on each row that twice is double total.
// Backward reads prepend, so both directions give the list in model order.
QList<int> groupsShown(const QueryModel& model, bool backwards = false) {
    QList<int> out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const int r = backwards ? model.rowCount() - 1 - i : i;
        const Row row = model.rowAt(r);
        EXPECT_EQ(row.value("twice").toInt(), 2 * row.value("total").toInt()) << r;
        if (backwards)
            out.prepend(row.value("g").toInt());
        else
            out << row.value("g").toInt();
    }
    return out;
}

TEST_F(QueryModelFixture, ASnapshotListIsGroupedOnceAndPagedFromItsOwnKeptRows) {
    // Group g sums g, g + 300, g + 600 (and g + 900 below 100): the groups below 100 rank first.
    QList<int> expected;
    // Groups 0 to 99 sum four values and rank above all three-value groups: group 0 has 1800
    // against 1797 for group 299. Within each band a higher g has a higher total, which gives
    // descending g.
    for (int g = 99; g >= 0; --g)
        expected << g;
    for (int g = 299; g >= 100; --g)
        expected << g;

    // The model is held by a unique_ptr so it can be destroyed partway through, to check that its
    // snapshot table goes with it.
    auto model = std::make_unique<QueryModel>(w.db, QList<GridColumn>{});
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model->setQuery(groupsOf()).value(), 300);
    EXPECT_EQ(groupsShown(*model), expected);
    QueryModel backwards(w.db, {});
    ASSERT_EQ(backwards.setQuery(groupsOf()).value(), 300);
    EXPECT_EQ(groupsShown(backwards, true), expected);

    // Another grid on the same connection keeps its own groups.
    QueryModel marked(w.db, {});
    ASSERT_EQ(marked.setQuery(groupsOf("x")).value(), 100); // n % 3 == g % 3
    EXPECT_EQ(marked.rowAt(0).value("total").toInt(),
              999 + 699 + 399 + 99); // group 99: n = 99, 399, 699, 999
    // The first model keeps its own unfiltered snapshot, with group 100 last.
    EXPECT_EQ(model->rowAt(0).value("total").toInt(), 99 + 399 + 699 + 999);
    EXPECT_EQ(model->rowAt(299).value("g").toInt(), 100);
    // Three snapshot tables exist, one each for model, backwards and marked.
    EXPECT_EQ(snapshotTables(w.db), 3);

    w.db.exec("insert into t(n, mark) values(5000, 'y')");
    // Refresh groups the rows again. n = 5000 joins group 200, whose total of 200 + 500 + 800 +
    // 5000 = 6500 now ranks first, and the count stays 300.
    EXPECT_EQ(model->refresh().value(), 300);
    EXPECT_EQ(model->rowAt(0).value("g").toInt(), 200); // 5000 % 300

    // A grid gone, or showing a list of another kind, leaves no kept rows behind.
    model.reset();
    ASSERT_TRUE(marked.setQuery(all()).ok());
    EXPECT_EQ(snapshotTables(w.db), 1);
}

// A session the server ended took the kept rows with it: the next page, or the next count, writes
// them again on the new connection.
TEST_F(QueryModelFixture, ASnapshotListOutlivesTheLossOfItsConnection) {
    // SQLite has no server session to end, so this runs only on PostgreSQL.
    if (!w.onPostgres()) GTEST_SKIP() << kOneStoreOnly << "only a server ends a session";
    // Ends the model's server session from a second connection, then polls pg_stat_activity up to
    // 50 times, 20 ms apart, until the backend is gone.
    const auto endSession = [this] {
        const qlonglong pid = w.db.scalar("select pg_backend_pid()").toLongLong();
        Database admin("query_model_admin");
        ASSERT_TRUE(w.openAnotherConnection(admin));
        admin.exec("select pg_terminate_backend(:pid)", {{":pid", pid}});
        for (int i = 0;
             i < 50 && admin.exists("select 1 from pg_stat_activity where pid= :pid", {{":pid", pid}}); ++i)
            QThread::msleep(20);
    };
    QueryModel model(w.db, {});
    QString failure;
    QObject::connect(&model, &QueryModel::readFailed, [&](const QString& m) { failure = m; });
    ASSERT_EQ(model.setQuery(groupsOf()).value(), 300);
    endSession();
    // A page read after the loss rebuilds the snapshot on the new connection without emitting
    // readFailed.
    EXPECT_EQ(model.rowAt(299).value("g").toInt(), 100);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    endSession();
    // After the session is lost again, refresh recounts by writing the snapshot once more, and the
    // top group is 99 as before.
    const auto counted = model.refresh();
    ASSERT_TRUE(counted.ok()) << counted.message().toStdString();
    EXPECT_EQ(counted.value(), 300);
    EXPECT_EQ(model.rowAt(0).value("g").toInt(), 99);
    // Only one snapshot table remains after the rebuilds.
    EXPECT_EQ(snapshotTables(w.db), 1);
}

} // namespace
