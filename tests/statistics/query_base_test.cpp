/*
 * Tests the shared query layer. Conditions turns filled filter fields into a where text with
 * numbered bound parameters, or into a refusal that names a bad field. readTotals and streamRows
 * run statements built from those conditions. QueryModel pages a ListStatement into a grid, and
 * exportStatement writes one to a workbook. QueryPage ties a QueryPageShape's statements, totals
 * labels, export and report together. Most tests share a scratch pay table created per test with
 * the dialect's key, date-time and real column types.
 */
#include "core/query_base.h"
#include "core/query_page.h"

#include "core/money.h"
#include "core/rows_model.h"
#include "platform/workbook_writer.h"
#include "support/test_world.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Conditions, BuildOneConditionPerFilledFieldWithBoundValues) {
    struct Case {
        const char* name;
        std::function<void(Conditions&)> build;
        QString text;
        Params params;
    };
    // Parameters are named :c0, :c1, … in the order the conditions are added, whatever their kind.
    // For example, " 8_0% " is trimmed, its _ and % are escaped with a backslash and a trailing %
    // is added, so 8\_0\%% is bound.
    const QList<Case> cases = {
        {"blank fields add nothing",
         [](Conditions& c) {
             // Text that is blank or only spaces adds no condition for prefix, exact, prefixAny or
             // typedDates.
             c.prefix("fykh", "  ")
                 .exact("fydj", "")
                 .prefixAny({"spmc", "pyzjh"}, "")
                 .typedDates("drq", "", " ");
         },
         "",
         {}},
        {"prefix is escaped and trimmed",
         [](Conditions& c) { c.prefix("fykh", " 8_0% "); },
         "fykh like :c0 escape '\\'",
         {{":c0", "8\\_0\\%%"}}},
        {"goods field matches any of its columns",
         [](Conditions& c) {
             // Each column gets its own parameter bound to the same text, and the alternatives are
             // or'ed inside parentheses.
             c.prefixAny({"spmc", "pyzjh", "spbh"}, "mb");
         },
         "(spmc like :c0 escape '\\' or pyzjh like :c1 escape '\\' or spbh like :c2 escape '\\')",
         {{":c0", "mb%"}, {":c1", "mb%"}, {":c2", "mb%"}}},
        {"exact and fixed values in order",
         [](Conditions& c) { c.exact("fydj", "金卡").fixed("bz", "充值").notEqual("ygxm", ""); },
         "fydj= :c0 and bz= :c1 and ygxm <> :c2",
         {{":c0", "金卡"}, {":c1", "充值"}, {":c2", ""}}},
        {"typed dates accept a short month and day and bind a date",
         [](Conditions& c) { c.typedDates("drq", "2024-3-5", "2024-03-31"); },
         "drq>= :c0 and drq<= :c1",
         {{":c0", QDate(2024, 3, 5)}, {":c1", QDate(2024, 3, 31)}}},
        {"one typed date alone bounds one side",
         [](Conditions& c) { c.typedDates("drq", "", "2024-03-31"); },
         "drq<= :c0",
         {{":c0", QDate(2024, 3, 31)}}},
        {"a period ends before the next second",
         [](Conditions& c) {
             // An inclusive end of 23:59:59 becomes a strict bound on the next midnight, so
             // fractions of the last second still count.
             c.period("sj", QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                      QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
         },
         "sj>= :c0 and sj< :c1",
         {{":c0", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
          {":c1", QDateTime(QDate(2024, 3, 6), QTime(0, 0))}}},
    };
    // Each case builds on a fresh Conditions. whereClause must be empty exactly when the condition
    // text is.
    for (const Case& k : cases) {
        Conditions c;
        k.build(c);
        EXPECT_TRUE(c.ok()) << k.name;
        EXPECT_EQ(c.text(), k.text) << k.name;
        EXPECT_EQ(c.params(), k.params) << k.name;
        EXPECT_EQ(c.whereClause().isEmpty(), k.text.isEmpty()) << k.name;
    }
}

TEST(Conditions, ATypedTextThatIsNoDateRefusesNamingItsField) {
    // In the third case both dates are bad but from is named, so from is checked before to.
    for (const auto& [from, to, field] : {std::tuple{"2024-02-30", "", "from"}, std::tuple{"", "abc", "to"},
                                          std::tuple{"2024-13-01", "x", "from"}}) {
        Conditions c;
        c.prefix("fykh", "8").typedDates("drq", from, to);
        ASSERT_FALSE(c.ok());
        EXPECT_EQ(c.refusal().field, field);
        EXPECT_TRUE(c.refusal().message.endsWith("不是有效的日期！"));
    }
}

// Payments around one day, two operators, in a scratch table shaped like the payment records.
struct QueryBaseFixture : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        const Dialect& d = w.db.dialect();
        w.db.exec("create table pay (iid " + d.autoIncrementKey() + ", fykh text, czy text, sj " +
                  d.dateTimeType() + ", drq date, sfje " + d.realType() + ")");
        // The rows include one a second before 03-05, one a second after it ends, and one at
        // 23:59:59.5. The amounts 1 and 10, 20, …, 320 give every set of rows a different sum, so
        // a total shows which rows it took.
        const struct {
            const char* fykh;
            const char* czy;
            const char* sj;
            double sfje;
        } rows[] = {
            {"8002", "admin", "2024-03-04 23:59:59", 1},    {"8001", "admin", "2024-03-05 00:00:00", 10},
            {"8001", "u2", "2024-03-05 12:00:00", 20},      {"8002", "admin", "2024-03-05 23:59:59", 40},
            {"8001", "admin", "2024-03-05 23:59:59.5", 80}, {"8003", "admin", "2024-03-06 00:00:00", 160},
            {"8_1", "admin", "2024-03-05 12:00:00", 320},
        };
        // drq is the first ten characters of sj, its day part.
        for (const auto& r : rows)
            w.db.exec("insert into pay(fykh, czy, sj, drq, sfje) values(:k, :c, :s, :d, :a)",
                      {{":k", r.fykh},
                       {":c", r.czy},
                       {":s", r.sj},
                       {":d", QDate::fromString(QString(r.sj).left(10), "yyyy-MM-dd")},
                       {":a", r.sfje}});
    }
    // Sums sfje over the rows the conditions pick. A failed read is recorded as a test failure and
    // yields an empty Totals.
    Totals totals(const Conditions& c) {
        const auto t = readTotals(w.db, TotalsStatement{"pay", c, {{"sfje", "sum(sfje)"}}});
        EXPECT_TRUE(t.ok()) << t.message().toStdString();
        return t.ok() ? t.value() : Totals();
    }
};

TEST_F(QueryBaseFixture, APeriodCountsTheFirstAndTheLastSecondOfTheDayAndNothingAround) {
    const QDate day(2024, 3, 5);
    Conditions c;
    // Five rows fall on 03-05, the 23:59:59.5 one included: 10 + 20 + 40 + 80 + 320 = 470. The 1
    // before and the 160 after stay out.
    c.period("sj", QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)));
    const Totals t = totals(c);
    EXPECT_EQ(t.count, 5);
    EXPECT_DOUBLE_EQ(t.value("sfje"), 10 + 20 + 40 + 80 + 320);

    Conditions byDate;
    // dates covers whole days on drq, and exact on czy keeps only u2's payment of 20.
    byDate.dates("drq", day, day).exact("czy", "u2");
    EXPECT_DOUBLE_EQ(totals(byDate).value("sfje"), 20);
}

TEST_F(QueryBaseFixture, SumsOverNoRowsAreZeroAndATypedPercentMatchesOnlyItself) {
    Conditions none;
    // No card here starts with 9. The sum over no rows is 0 rather than null, and it prints as
    // "0".
    none.prefix("fykh", "9");
    const Totals t = totals(none);
    EXPECT_EQ(t.count, 0);
    EXPECT_DOUBLE_EQ(t.value("sfje"), 0);
    EXPECT_EQ(shortestText(t.value("sfje")), "0");

    Conditions underscore;
    underscore.prefix("fykh", "8_");
    EXPECT_EQ(totals(underscore).count, 1); // "8_1" only, not every card of four characters
}

TEST_F(QueryBaseFixture, ADatabaseErrorIsARefusalNotAnEmptyResult) {
    Conditions c;
    c.prefix("nosuchcolumn", "8");
    const auto t = readTotals(w.db, TotalsStatement{"pay", c, {{"sfje", "sum(sfje)"}}});
    ASSERT_FALSE(t.ok());
    EXPECT_FALSE(t.message().isEmpty());
    // streamRows with the same conditions also reports failure.
    const auto streamed = streamRows(w.db, {"*", "pay", c, {}, {"iid"}}, -1, [](const Row&) { return true; });
    EXPECT_FALSE(streamed.ok());
}

// The range added for a prefix of digits finds exactly the card numbers the prefix does.
TEST_F(QueryBaseFixture, ADigitsRangeMatchesWhatThePrefixMatches) {
    // The fixture rows are removed so that only the listed card numbers are compared.
    w.db.exec("delete from pay");
    for (const char* fykh : {"8", "79", "80", "800", "8009", "801", "8019", "802", "81", "899", "9", "90",
                             "A80", "80a", "1999", "2", "20"})
        w.db.exec("insert into pay(fykh) values(:k)", {{":k", fykh}});
    const auto numbers = [&](const Conditions& c) {
        QStringList out;
        for (const Row& r :
             w.db.rows("select fykh from pay" + c.whereClause() + " order by fykh", c.params()))
            out << r.value("fykh").toString();
        return out;
    };
    // For example, "80" matches 80, 800, 8009, 801, 8019, 802 and 80a, but not 8, 81 or A80. The
    // range alone must find 80a as well.
    for (const char* typed : {"8", "80", "801", "899", "9", "199", "99", " 80 ", "8a", "8_", ""}) {
        Conditions plain;
        plain.prefix("fykh", typed);
        Conditions ranged;
        ranged.prefix("fykh", typed);
        const QString digits = QString(typed).trimmed();
        // A range is expected only for trimmed text of digits whose value is above zero and that
        // is not all nines. "899" and "199" qualify; "9", "99", "8a", "8_" and blank do not.
        // digitsRange returns whether it added one.
        const bool onlyDigits =
            !digits.isEmpty() && digits.toULongLong() > 0 && digits.count('9') < digits.size();
        EXPECT_EQ(ranged.digitsRange("fykh", typed), onlyDigits) << typed;
        EXPECT_EQ(numbers(ranged), numbers(plain)) << typed;
        // The range alone, without the prefix, finds the same numbers.
        Conditions alone;
        if (alone.digitsRange("fykh", typed)) {
            EXPECT_EQ(numbers(alone), numbers(plain)) << typed;
        }
    }
}

TEST_F(QueryBaseFixture, TheGridPagesAnyOrderWithItsTieBreakerAndAGroupedList) {
    // Enough rows for several pages, many sharing a card number, so only the tie-breaker orders them.
    {
        Transaction tx(w.db);
        // 700 rows spread over cards 9000–9006, 100 each, with sfje 0–699. The transaction commits
        // all the inserts at once.
        for (int i = 0; i < 700; ++i)
            w.db.exec("insert into pay(fykh, czy, sj, drq, sfje) values(:k, 'admin', '2024-03-05 08:00:00', "
                      "'2024-03-05', :a)",
                      {{":k", QString::number(9000 + i % 7)}, {":a", i}});
        tx.commit();
    }
    Conditions c;
    c.prefix("fykh", "9");
    // The order is fykh descending with iid as the tie-breaker, so rows sharing a card number
    // still have a single order.
    const ListStatement list{"*", "pay", c, {}, {"fykh desc", "iid"}};
    QueryModel model(w.db, {{"fykh", "会员卡号"}, {"sfje", "金额"}});
    // The tester checks the model's consistency and stops the test on the first violation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // setQuery's outcome carries the row count.
    ASSERT_EQ(model.setQuery(list.paged()).value(), 700);
    QList<Row> streamed;
    // Streaming the same statement gives the reference order the model's rows are compared
    // against.
    ASSERT_TRUE(streamRows(w.db, list, -1, [&](const Row& r) {
                    streamed << r;
                    return true;
                }).ok());
    ASSERT_EQ(streamed.size(), 700);
    for (int r = 0; r < 700; ++r) {
        ASSERT_EQ(model.rowAt(r).value("iid"), streamed[r].value("iid")) << r;
        if (r > 0) {
            const Row& a = streamed[r - 1];
            const Row& b = streamed[r];
            ASSERT_TRUE(
                a.value("fykh").toString() > b.value("fykh").toString() ||
                (a.value("fykh") == b.value("fykh") && a.value("iid").toInt() < b.value("iid").toInt()));
        }
    }
    // Reading all 700 rows in turn must leave no more than kPagesKept pages held.
    EXPECT_LE(model.pagesHeld(), QueryModel::kPagesKept);
    // Column 0 holds the 1-based row number, so row 699 shows 700.
    EXPECT_EQ(model.data(model.index(699, 0)).toInt(), 700);

    // Read from the end backwards, or jumping about: every row in its place all the same, whether a
    // page is read after or before a page read, counted from the nearer end or by offset.
    const struct {
        const char* how;
        QList<int> rows;
    } reads[] = {
        {"backwards from the end",
         [] {
             QList<int> r;
             for (int i = 699; i >= 0; --i)
                 r << i;
             return r;
         }()},
        {"jumping", {699, 0, 400, 300, 256, 255, 511, 512, 10, 698, 450}},
    };
    for (const auto& read : reads) {
        // A fresh model for each read pattern, so no page is held before the first read lands.
        QueryModel jumping(w.db, {});
        ASSERT_EQ(jumping.setQuery(list.paged()).value(), 700);
        for (int r : read.rows)
            ASSERT_EQ(jumping.rowAt(r).value("iid"), streamed[r].value("iid")) << read.how << ", row " << r;
    }
    // A row found by a unique column is placed where the order puts it.
    for (int r : {0, 1, 255, 256, 400, 699})
        EXPECT_EQ(model.rowWhere("iid", streamed[r].value("iid")), r) << r;
    // An iid no row has gives -1.
    EXPECT_EQ(model.rowWhere("iid", -1), -1);

    // Grouped by fykh and ordered by sum descending. Card k in 0–6 sums 7 × (0 + 1 + … + 99) +
    // 100k = 34650 + 100k, so 9006 with 35250 leads and 9000 with 34650 comes last.
    const ListStatement grouped{
        "fykh, sum(sfje) as total, count(*) as n", "pay", c, "fykh", {"total desc", "fykh"}};
    ASSERT_EQ(model.setQuery(grouped.paged()).value(), 7);
    EXPECT_EQ(model.rowAt(0).value("fykh").toString(), "9006"); // 6 + 13 + ... the largest sum
    EXPECT_EQ(model.rowAt(6).value("fykh").toString(), "9000");
    // countSql counts the groups, 7, not the 700 rows.
    EXPECT_EQ(w.db.scalar(grouped.countSql(), c.params()).toInt(), 7);
}

// Reads a cell text of the first sheet back out of the written workbook.
QString sheetText(const QString& path) {
    QProcess unzip;
    // Needs an unzip program. -p prints the shared strings and the first sheet's XML to standard
    // output without extracting any file, and that output is what is returned.
    unzip.start("unzip", {"-p", path, "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST_F(QueryBaseFixture, ExportWritesTheListFromItsStatementAndAsksAboveASheet) {
    QTemporaryDir dir;
    Conditions c;
    c.dates("drq", QDate(2024, 3, 5), QDate(2024, 3, 5));
    const ListStatement list{"*", "pay", c, {}, {"fykh", "iid"}};
    const QList<GridColumn> columns{{"fykh", "会员卡号"}, {"sj", "时间"}, {"sfje", "金额"}};
    WorkbookWriter writer;

    w.prompt.files << dir.filePath("day");
    // The 03-05 rows include 8_1's 320 and the 80 at 23:59:59.5. The path returned has .xlsx
    // appended.
    const QString path = exportStatement(w.db, w.prompt, writer, list, columns, 5);
    ASSERT_EQ(path, dir.filePath("day.xlsx"));
    const QString xml = sheetText(path);
    for (const char* text : {"会员卡号", "时间", "金额", "8_1", "2024-03-05 23:59:59", "320", "80"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(xml.contains("160")); // the next day's payment

    // The same name again: asked before overwriting, and No keeps the file.
    w.prompt.files << path;
    EXPECT_TRUE(exportStatement(w.db, w.prompt, writer, list, columns, 5).isEmpty());
    EXPECT_EQ(w.prompt.last(), "该文件已经存在，要覆盖吗？");

    // More rows than a sheet holds, by the SQL count: asked first, No writes nothing.
    w.prompt.clear();
    // Passing 70000 as the last argument, above the 65536 rows the message names, makes the page
    // ask before writing anything.
    EXPECT_TRUE(exportStatement(w.db, w.prompt, writer, list, columns, 70000).isEmpty());
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.last(), "需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？");
}

TEST_F(QueryBaseFixture, AQueryPageShowsZerosAfterAnEmptyResultAndAnErrorAsAnError) {
    QString card;
    QString table = "pay";
    QueryPageShape shape;
    shape.name = "pay";
    shape.columns = {{"fykh", "会员卡号"}, {"sfje", "金额"}};
    shape.totals = {{"金额合计：", "sfje"}};
    shape.emptyMessage = "没有您需要查询的数据！";
    // The lambda captures card and table by reference, so each query() builds its statements from
    // their current values.
    shape.statements = [&]() -> Outcome<QueryStatements> {
        Conditions c;
        c.prefix("fykh", card);
        return QueryStatements{{"*", table, c, {}, {"fykh", "iid"}},
                               TotalsStatement{table, c, {{"sfje", "sum(sfje)"}}}};
    };
    QueryPage page(w.services, shape);
    card = "8001";
    // Card 8001's payments add to 10 + 20 + 80 = 110.
    ASSERT_TRUE(page.query());
    EXPECT_EQ(page.totalLabel("sfje")->text(), "金额合计：110");
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    card = "7";
    // Prefix 7 matches none of the fixture's cards.
    ASSERT_TRUE(page.query());
    EXPECT_EQ(page.totalLabel("sfje")->text(), "金额合计：0");
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");

    card = "8001";
    ASSERT_TRUE(page.query());
    // Pointing at a missing table makes the next query fail. The page must then drop the rows and
    // the 110 it showed before.
    table = "no_such_table";
    w.prompt.clear();
    EXPECT_FALSE(page.query());
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.shown[0].kind, Prompt::Kind::Error);
    EXPECT_NE(w.prompt.last(), "没有您需要查询的数据！");
    EXPECT_EQ(page.totalLabel("sfje")->text(), "金额合计：0");
    EXPECT_EQ(page.model()->rowCount(), 0);
    // Nothing to export or report after a failed query.
    page.exportList();
    EXPECT_EQ(w.prompt.shown.size(), 1);
}

TEST_F(QueryBaseFixture, ALongReportAsksBeforeItIsRendered) {
    {
        Transaction tx(w.db);
        // Adds kLongReportRows payments of 1 each on top of the fixture's seven.
        for (int i = 0; i < kLongReportRows; ++i)
            w.db.exec(
                "insert into pay(fykh, czy, sj, drq, sfje) values('7000', 'admin', '2024-03-05 08:00:00', "
                "'2024-03-05', 1)");
        tx.commit();
    }
    QueryPageShape shape;
    shape.name = "pay";
    shape.columns = {{"fykh", "会员卡号"}, {"sfje", "金额"}};
    shape.buttons = {"查询", "报表"};
    shape.report = ListReport{"测试报表",
                              QPageSize(QPageSize::A4),
                              QPageLayout::Portrait,
                              {{"会员卡号"}, {"金额", 30, ReportAlign::Right}},
                              {"fykh", "sfje"},
                              {{"sfje", "sfje"}}};
    shape.statements = [&]() -> Outcome<QueryStatements> {
        Conditions c;
        return QueryStatements{{"*", "pay", c, {}, {"fykh", "iid"}},
                               TotalsStatement{"pay", c, {{"sfje", "sum(sfje)"}}}};
    };
    QueryPage page(w.services, shape);
    ASSERT_TRUE(page.query());
    // report() first asks a Question and, with no answer queued, renders nothing.
    page.report();
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.shown[0].kind, Prompt::Kind::Question);
    EXPECT_TRUE(w.reports.shown.isEmpty());
    // A queued yes lets the report go ahead when the button is clicked.
    w.prompt.answers << true;
    page.button("报表")->click();
    ASSERT_EQ(w.reports.shown.size(), 1);
    const ReportDocument& doc = w.reports.shown[0].document;
    // There is one detail line per row: the new rows plus the fixture's seven.
    EXPECT_EQ(doc.detail.size(), kLongReportRows + 7);
    ASSERT_FALSE(doc.summary.isEmpty());
    EXPECT_EQ(doc.summary[0].segments[0].text, "合计栏：");
    // The total is 1 per new row plus the fixture's 1 + 10 + 20 + 40 + 80 + 160 + 320 = 631, shown
    // with two decimals.
    EXPECT_EQ(doc.summary[0].segments[1].text, QString::number(kLongReportRows + 631) + ".00");
}

} // namespace
