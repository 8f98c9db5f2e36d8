#include "platform/workbook_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// An .xlsx is a zip archive; its magic and a shared-strings part show a real workbook was written.
TEST(WorkbookWriter, WritesARealWorkbook) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.xlsx");
    QString error;
    ASSERT_TRUE(WorkbookWriter().write(path, {"会员卡号", "会员姓名"},
                                       {{"8001", "张三"}, {"8002", QVariant()}}, &error))
        << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("PK"));
    EXPECT_TRUE(bytes.contains("xl/sharedStrings.xml"));
}

TEST(WorkbookWriter, ReportsAnUnwritablePath) {
    QString error;
    EXPECT_FALSE(WorkbookWriter().write("/nonexistent-folder/x.xlsx", {"a"}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
