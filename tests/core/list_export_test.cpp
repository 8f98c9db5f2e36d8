/*
 * Checks the row model that feeds list screens and the export of its visible columns to a
 * workbook. cardModel builds n member-card rows under three titled fields, and the model adds a
 * numbering column in front of them. Each export test queues save paths and yes/no answers in a
 * ScriptedPrompt and records what a RecordingWriter would have written. The tests cover a
 * cancelled dialog, an existing file and a list past the sheet's row limit.
 */
#include "core/list_export.h"
#include "core/rows_model.h"

#include "platform/prompt.h"
#include "platform/workbook_writer.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Captures what would be written instead of writing a file.
struct RecordingWriter : WorkbookWriter {
    // Creating an empty file at the path lets later existence checks see it as written.
    bool write(const QString& path, const QStringList& t, const QList<QVariantList>& r, QString*) override {
        paths << path;
        titles = t;
        rows = r;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return true;
    }
    QStringList paths;
    QStringList titles;
    QList<QVariantList> rows;
};

// The caller owns the returned model; each test wraps it in a unique_ptr.
RowsModel* cardModel(int n) {
    auto* m = new RowsModel({{"fykh", "会员卡号"}, {"fyxm", "会员姓名"}, {"kxhje", "卡内余额"}});
    QList<Row> rows;
    for (int i = 0; i < n; ++i)
        rows << Row{{"fykh", QString::number(8000 + i)}, {"fyxm", "甲"}, {"kxhje", 12.5}};
    m->setRows(rows);
    return m;
}

} // namespace

TEST(RowsModel, NumbersRowsAndFormatsValues) {
    std::unique_ptr<RowsModel> m(cardModel(3));
    QAbstractItemModelTester tester(m.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "序号");
    // Column 0 numbers rows from 1, so row index 2 shows 3 and the data fields begin at column 1.
    EXPECT_EQ(m->data(m->index(2, 0)).toInt(), 3);
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), "12.5");
    EXPECT_EQ(RowsModel::displayText(QDate(2024, 3, 5)), "2024-03-05");
    // An invalid colour from the callback means no foreground role value, as the check on row 0
    // shows.
    m->setRowColour([](const Row& r) { return r.value("fykh") == "8001" ? QColor(Qt::red) : QColor(); });
    EXPECT_EQ(m->data(m->index(1, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(m->data(m->index(0, 1), Qt::ForegroundRole).isValid());
}

TEST(ListExport, TitlesAndRowsSkipTheRowNumbers) {
    QTemporaryDir dir;
    std::unique_ptr<RowsModel> m(cardModel(2));
    ScriptedPrompt prompt;
    prompt.files << dir.filePath("cards");
    RecordingWriter writer;
    QString written;
    // The typed name has no extension, so ".xlsx" is appended before writing; the numbering column
    // gives no title, and each value is written as its displayed text.
    EXPECT_TRUE(exportList(*m, m->firstDataColumn(), prompt, writer, &written));
    EXPECT_EQ(written, dir.filePath("cards.xlsx"));
    EXPECT_EQ(writer.titles, QStringList({"会员卡号", "会员姓名", "卡内余额"}));
    ASSERT_EQ(writer.rows.size(), 2);
    EXPECT_EQ(writer.rows[1], QVariantList({"8001", "甲", "12.5"}));
}

TEST(ListExport, MarkerVariantSkipsTheFirstDataColumn) {
    QTemporaryDir dir;
    std::unique_ptr<RowsModel> m(cardModel(1));
    ScriptedPrompt prompt;
    prompt.files << dir.filePath("a.xlsx");
    RecordingWriter writer;
    // Starting one column later leaves out the card number.
    exportList(*m, m->firstDataColumn() + 1, prompt, writer);
    EXPECT_EQ(writer.titles, QStringList({"会员姓名", "卡内余额"}));
}

TEST(ListExport, EmptyListWritesOnlyTitles) {
    QTemporaryDir dir;
    std::unique_ptr<RowsModel> m(cardModel(0));
    ScriptedPrompt prompt;
    prompt.files << dir.filePath("e.xlsx");
    RecordingWriter writer;
    exportList(*m, 1, prompt, writer);
    EXPECT_EQ(writer.titles.size(), 3);
    EXPECT_TRUE(writer.rows.isEmpty());
}

TEST(ListExport, ExistingFileAskedAfterTheExtensionIsAdded) {
    QTemporaryDir dir;
    QFile existing(dir.filePath("a.xlsx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    std::unique_ptr<RowsModel> m(cardModel(1));
    ScriptedPrompt prompt;
    // The existence check runs on the name after ".xlsx" is added, so "a" matches the existing
    // a.xlsx; declining returns true with nothing written.
    prompt.files << dir.filePath("a"); // typed without extension
    prompt.answers << false;           // do not overwrite
    RecordingWriter writer;
    EXPECT_TRUE(exportList(*m, 1, prompt, writer));
    EXPECT_TRUE(prompt.saw("该文件已经存在，要覆盖吗？"));
    EXPECT_TRUE(writer.paths.isEmpty());
}

TEST(ListExport, CancelledSaveDialogWritesNothing) {
    std::unique_ptr<RowsModel> m(cardModel(1));
    ScriptedPrompt prompt;
    RecordingWriter writer;
    // With no file queued the save dialog gives no path, which is not treated as a failure.
    EXPECT_TRUE(exportList(*m, 1, prompt, writer));
    EXPECT_TRUE(writer.paths.isEmpty());
}

TEST(ListExport, LargeListAsksAndStopsAtTheSheetLimit) {
    QTemporaryDir dir;
    std::unique_ptr<RowsModel> m(cardModel(kSheetRowLimit + 5));
    ScriptedPrompt no;
    RecordingWriter writer;
    // With no answer queued the large-list question is declined and the export returns false
    // before any dialog.
    EXPECT_FALSE(exportList(*m, 1, no, writer));
    EXPECT_EQ(no.last(), "需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？");
    ScriptedPrompt yes;
    yes.answers << true;
    yes.files << dir.filePath("big.xlsx");
    EXPECT_TRUE(exportList(*m, 1, yes, writer));
    // Once continued, one sheet row is left for the titles, so kSheetRowLimit − 1 data rows are
    // written out of kSheetRowLimit + 5.
    EXPECT_EQ(writer.rows.size(), kSheetRowLimit - 1);
}
