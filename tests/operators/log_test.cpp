/*
 * Tests the login log: writeDays fills yhczrz through writeLoginLog at set clock times,
 * queryLoginLog is checked for inclusive day bounds and refused input, and TFormrzcx is checked
 * for its default range, its query and its clear, which asks before deleting.
 */
#include "core/date_picker.h"
#include "core/rows_model.h"
#include "operators/log_ops.h"
#include "operators/log_window.h"
#include "operators_fixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Log rows on 3, 4 and 5 March.
void writeDays(TestWorld& w) {
    // Day 4 appears twice, giving four rows; each row's time is 08:0d:07 for day d, so the stored
    // time text can be checked.
    for (int day : {3, 4, 4, 5}) {
        w.clock.set(QDateTime(QDate(2024, 3, day), QTime(8, day, 7)));
        writeLoginLog(w.db, w.clock, QString("op%1").arg(day));
    }
    // The clock ends on the last logged day at 10:00, which gives the window its default range.
    w.clock.set(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
}

// rows is -1 when the query itself must be refused; message is then the refusal, otherwise the
// result's own message.
struct RangeCase {
    const char* name;
    QString from, to;
    int rows;
    QString message;
};

class LogQuery : public ::testing::TestWithParam<RangeCase> {};

TEST_P(LogQuery, BoundsAreInclusive) {
    const RangeCase& c = GetParam();
    TestWorld w;
    writeDays(w);
    const auto found = queryLoginLog(w.services, c.from, c.to);
    if (c.rows < 0) {
        EXPECT_EQ(found.message(), c.message);
        return;
    }
    ASSERT_TRUE(found.ok()) << found.message().toStdString();
    EXPECT_EQ(found->rows.size(), c.rows);
    EXPECT_EQ(found->message, c.message);
}

// Single-digit months and days are accepted, reversed bounds find nothing without an error, a
// blank bound counts as empty, and a day that does not exist is refused by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogQuery,
    ::testing::Values(RangeCase{"SameDay", "2024-03-04", "2024-03-04", 2, ""},
                      RangeCase{"WholeRange", "2024-03-03", "2024-03-05", 4, ""},
                      RangeCase{"TypedWithoutLeadingZeros", "2024-3-3", "2024-3-5", 4, ""},
                      RangeCase{"LastDay", "2024-03-05", "2024-03-09", 1, ""},
                      RangeCase{"Nothing", "2024-03-06", "2024-03-09", 0, "没有查询到您需要的数据！"},
                      RangeCase{"Reversed", "2024-03-05", "2024-03-03", 0, "没有查询到您需要的数据！"},
                      RangeCase{"EmptyFrom", "", "2024-03-05", -1, "日期不能为空！"},
                      RangeCase{"EmptyTo", "2024-03-05", " ", -1, "日期不能为空！"},
                      RangeCase{"NotADate", "2024-02-30", "2024-03-05", -1, "“2024-02-30”不是有效的日期！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoginLog, RowsInWrittenOrderWithTheTime) {
    TestWorld w;
    writeDays(w);
    const auto found = queryLoginLog(w.services, "2024-03-01", "2024-03-31");
    ASSERT_TRUE(found.ok());
    QStringList who;
    for (const Row& r : found->rows)
        who << r.value("yhmc").toString();
    EXPECT_EQ(who, QStringList({"op3", "op4", "op4", "op5"}));
    // sbsj holds a label followed by the time of writing.
    EXPECT_EQ(found->rows.first().value("sbsj").toString(), "登录时间：08:03:07");
}

TEST(LoginLogWindow, QueryAndHiddenClear) {
    TestWorld w;
    writeDays(w);
    TFormrzcx win(w.services);
    EXPECT_EQ(win.objectName(), "TFormrzcx");
    EXPECT_EQ(win.windowTitle(), "操作员日志查询");
    EXPECT_EQ(win.fromField()->text(), "2024-03-05");
    EXPECT_EQ(win.toField()->text(), "2024-03-05");
    // clearButton is hidden, yet clearLog() still works when called directly.
    EXPECT_TRUE(win.clearButton()->isHidden());
    win.query();
    EXPECT_EQ(win.model()->rowCount(), 1);
    EXPECT_EQ(win.model()->headerData(1, Qt::Horizontal).toString(), "上、下班时间");

    win.fromField()->setText("");
    win.query();
    EXPECT_EQ(w.prompt.last(), "日期不能为空！");

    // A valid from day is restored first; the first clear is answered no and keeps all four rows.
    win.fromField()->setText("2024-03-01");
    w.prompt.answers = {false};
    win.clearLog();
    EXPECT_EQ(w.prompt.last(), "您确定要清空数据吗？");
    EXPECT_EQ(w.prompt.shown.last().caption, "询问");
    EXPECT_EQ(w.count("yhczrz"), 4);
    w.prompt.answers = {true};
    win.clearLog();
    EXPECT_EQ(w.count("yhczrz"), 0);
    // Clearing also empties the window's model, not only the table.
    EXPECT_EQ(win.model()->rowCount(), 0);
}

} // namespace
