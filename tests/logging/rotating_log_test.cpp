#include "platform/rotating_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(RotatingLog, LinesCarryTimeTopicAndStayOnOneLine) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("log");
    RotatingLog log(folder, {}, [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)); });
    log.write("业务", "消费 单号=XH1");
    log.write("错误", "第一行\n第二行");
    EXPECT_EQ(log.filePath(), QDir(folder).filePath("mulan.log"));
    EXPECT_EQ(linesOf(log.filePath()), QStringList({"2024-03-05 10:00:00 [业务] 消费 单号=XH1",
                                                    "2024-03-05 10:00:00 [错误] 第一行 / 第二行"}));
}

TEST(RotatingLog, RotatesBySizeKeepingTheNewestCopies) {
    QTemporaryDir dir;
    RotatingLog log(dir.path(), {200, 2}, [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)); });
    // Each line is 44 bytes: four fit in one file of 200 bytes.
    for (int i = 0; i < 30; ++i)
        log.write("test", QString("line %1").arg(i, 2, 10, QChar('0')) + "---------");
    for (const QString& path : {log.filePath(), log.rotatedPath(1), log.rotatedPath(2)}) {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_LE(QFileInfo(path).size(), 200) << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(log.rotatedPath(3)));
    // The newest line is in the current file, the copies hold the lines just before it, whole and
    // in order, and the oldest lines are gone.
    const QStringList all =
        linesOf(log.rotatedPath(2)) + linesOf(log.rotatedPath(1)) + linesOf(log.filePath());
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(all.last().endsWith("line 29---------"));
    for (int i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i].section(' ', 3, 4).mid(5, 2).toInt(),
                  all[i - 1].section(' ', 3, 4).mid(5, 2).toInt() + 1)
            << all[i].toStdString();
    }
    EXPECT_FALSE(all.first().contains("line 00"));
}

TEST(RotatingLog, AnUnwritableFolderNeverStopsTheProgram) {
    QTemporaryDir dir;
    QFile blocker(QDir(dir.path()).filePath("log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    RotatingLog log(QDir(dir.path()).filePath("log"));
    log.write("启动", "版本 1.0.0");
    EXPECT_FALSE(QFileInfo::exists(log.filePath()));
}
