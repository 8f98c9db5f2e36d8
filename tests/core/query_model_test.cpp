#include "core/rows_model.h"

#include "support/test_world.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

// A table of 1,000 numbered rows, every third one marked, to read in pages of 256.
struct QueryModelFixture : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        w.db.exec("create table t (iid " + w.db.dialect().autoIncrementKey() + ", n integer, mark text)");
        Transaction tx(w.db);
        for (int i = 0; i < 1000; ++i)
            w.db.exec("insert into t(n, mark) values(:n, :m)", {{":n", i}, {":m", i % 3 == 0 ? "x" : "y"}});
        tx.commit();
    }
    PagedQuery all(bool descending = false) {
        PagedQuery q;
        q.table = "t";
        q.descending = descending;
        return q;
    }
    PagedQuery marked() {
        PagedQuery q = all();
        q.where = "mark= :m";
        q.params = {{":m", "x"}};
        return q;
    }
};

TEST_F(QueryModelFixture, CountsInSqlAndReadsRowsInPagesAcrossTheirEdges) {
    QueryModel model(w.db, {{"n", "编号"}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.setQuery(all()).value(), 1000);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.pagesHeld(), 0); // counting reads no row
    for (int row : {0, 255, 256, 511, 512, 999})
        EXPECT_EQ(model.rowAt(row).value("n").toInt(), row) << row;
    EXPECT_EQ(model.data(model.index(300, 0)).toInt(), 301); // the "序号" column
    EXPECT_EQ(model.data(model.index(300, 1)).toString(), "300");
    EXPECT_TRUE(model.rowAt(1000).isEmpty());
}

TEST_F(QueryModelFixture, ConditionsAndDescendingOrderGiveTheSameRowsPageAfterPageAsByOffset) {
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
        EXPECT_EQ(inOrder.size(), q.where.isEmpty() ? 1000 : 334);
        EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end(),
                                   [&](int a, int b) { return q.descending ? a > b : a < b; }));
    }
}

TEST_F(QueryModelFixture, KeepsOnlyAFewPagesAndFindsARowByItsKey) {
    QueryModel model(w.db, {});
    ASSERT_TRUE(model.setQuery(all()).ok());
    for (int r = 0; r < model.rowCount(); ++r)
        model.rowAt(r);
    EXPECT_LE(model.pagesHeld(), QueryModel::kPagesKept);
    EXPECT_EQ(model.rowOfKey(1), 0);
    EXPECT_EQ(model.rowOfKey(700), 699);
    EXPECT_EQ(model.rowOfKey(5000), -1);
    EXPECT_EQ(model.rowWhere("n", 699), 699);
    EXPECT_EQ(model.rowWhere("n", 5000), -1);

    ASSERT_TRUE(model.setQuery(marked()).ok());
    EXPECT_EQ(model.rowOfKey(4), 1); // n = 3 is the second marked row
    EXPECT_EQ(model.rowOfKey(2), -1);
}

TEST_F(QueryModelFixture, RefreshShowsNewRowsAndAFailedReadIsAnErrorNotAnEmptyList) {
    QueryModel model(w.db, {});
    ASSERT_TRUE(model.setQuery(all()).ok());
    w.db.exec("insert into t(n, mark) values(1000, 'x')");
    EXPECT_EQ(model.refresh().value(), 1001);
    EXPECT_EQ(model.rowAt(1000).value("n").toInt(), 1000);

    QString failure;
    QObject::connect(&model, &QueryModel::readFailed, [&](const QString& m) { failure = m; });
    w.db.exec("drop table t");
    EXPECT_FALSE(model.refresh().ok());
    PagedQuery broken = all();
    broken.table = "missing_table";
    const auto counted = model.setQuery(broken);
    ASSERT_FALSE(counted.ok());
    EXPECT_TRUE(counted.message().contains("missing_table"));
}

} // namespace
