/*
 * Checks the permission bits that each kind of file gets at creation while the umask is zero, so
 * only the creating code decides them. Private folders and files, the rotating log and an
 * owner-only workbook must end up open to the owner alone. An ordinary workbook keeps the 0666 a
 * zero umask leaves. An existing folder keeps its mode, and an existing file makes
 * createPrivateFile fail. The cases share one temporary folder and run in order, so the log case
 * finds home, which the first case made.
 */
#include "platform/private_files.h"
#include "platform/rotating_log.h"
#include "platform/workbook_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Under the most permissive umask, what each kind of file is created with: members' data is the
// owner's only, an ordinary export keeps what the user's umask gives.

namespace {

// Returns the permission bits, or 0xFFFF when stat fails; that value is above any mode, so a
// missing file fails the comparison instead of matching.
unsigned mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
}

// Sets the process umask for the object's lifetime and restores the previous mask on destruction,
// so later tests run under the usual one.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

TEST(PrivateFiles, MembersDataIsOwnerOnlyFromItsCreation) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    const Umask open(0);
    struct Case {
        const char* what;
        std::function<bool()> make;
        QStringList paths;
        unsigned expected;
    };
    const Case cases[] = {
        {"program folder and the folders above it",
         [&] { return makePrivateFolder(d.filePath("home/a/b")); },
         {d.filePath("home"), d.filePath("home/a"), d.filePath("home/a/b")},
         0700},
        {"an existing folder is left as it is",
         [&] {
             QDir().mkdir(d.filePath("shared"));
             // Qt permission flags are hex nibbles for owner, user, group and others, so 0x7755 is
             // the Unix mode 0755 that the case expects to remain.
             QFile::setPermissions(d.filePath("shared"), QFileDevice::Permissions(0x7755));
             return makePrivateFolder(d.filePath("shared"));
         },
         {d.filePath("shared")},
         0755},
        {"a new file",
         [&] { return createPrivateFile(d.filePath("copy.partial")); },
         {d.filePath("copy.partial")},
         0600},
        {"the log and its folder",
         [&] {
             RotatingLog log(d.filePath("home/log"));
             log.write("启动", "张三 13800000000");
             return true;
         },
         {d.filePath("home/log"), d.filePath("home/log/mulan.log")},
         0700},
        {"a workbook of phone numbers",
         [&] {
             WorkbookWriter writer;
             writer.ownerOnly = true;
             return writer.write(d.filePath("phones.xlsx"), {"手机"}, {{"13800000000"}}, nullptr);
         },
         {d.filePath("phones.xlsx")},
         0600},
        {"any other export keeps the user's umask",
         [&] {
             WorkbookWriter writer;
             return writer.write(d.filePath("goods.xlsx"), {"商品"}, {{"洗发水"}}, nullptr);
         },
         {d.filePath("goods.xlsx")},
         0666},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.make()) << c.what;
        for (const QString& path : c.paths) {
            const bool file = QFileInfo(path).isFile();
            // Expected values are written for folders; a file in a 0700 case has no execute bits,
            // so it is expected at 0600, as mulan.log is beside its 0700 folder.
            const unsigned expected = file && c.expected == 0700 ? 0600 : c.expected;
            EXPECT_EQ(mode(path), expected) << c.what << ": " << path.toStdString();
        }
    }
    // A file that exists is never taken over.
    QString error;
    EXPECT_FALSE(createPrivateFile(d.filePath("copy.partial"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PrivateFiles, ALogLeftReadableByAnEarlierVersionIsClosedToOthers) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("log");
    QDir().mkpath(folder);
    QFile old(QDir(folder).filePath("mulan.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("2024-03-05 10:00:00 [启动] 张三 13800000000\n");
    old.close();
    // 0x6644 is mode 0644: group and others can read the log before the log object is opened on
    // it.
    QFile::setPermissions(old.fileName(), QFileDevice::Permissions(0x6644));
    // Opening the folder and writing an entry must narrow the existing file to owner-only.
    RotatingLog log(folder);
    log.write("启动", "again");
    EXPECT_EQ(mode(old.fileName()), 0600u);
}

} // namespace
