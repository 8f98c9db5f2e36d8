#include "maintenance/backup_ops.h"

#include "maintenance_fixture.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using BackupOps = MaintenanceFixture;

TEST_F(BackupOps, CopyOfTheOpenDatabaseHoldsTheCommittedRowsOnly) {
    const QString file = manualBackupFile(*copier, folder("backup"));
    Transaction pending(w.db);
    addMember("8003", "王五"); // not committed while the copy is made
    const auto written = writeCheckedCopy(*copier, file, CopyCheck::Full);
    pending.commit();
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    EXPECT_EQ(countIn(file, "fy_khkhb where fykh<>'0000'"), 2);
    EXPECT_EQ(countIn(file, "userk"), w.count("userk"));
    EXPECT_EQ(QFileInfo(file).fileName(), "ravozad.db");
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_FALSE(QFileInfo::exists(file + ".partial"));
    // The program goes on working on its own connection.
    addMember("8004", "赵六");
    EXPECT_EQ(members(), 4);
    // A second backup into the folder replaces the first.
    ASSERT_TRUE(writeCheckedCopy(*copier, file, CopyCheck::Quick).ok());
    EXPECT_EQ(countIn(file, "fy_khkhb where fykh<>'0000'"), 4);
}

TEST_F(BackupOps, FailedBackupSaysSoAndKeepsThePreviousCopy) {
    const QString dir = folder("usb");
    const QString file = manualBackupFile(*copier, dir);
    ASSERT_TRUE(writeCheckedCopy(*copier, file, CopyCheck::Full).ok());
    const QByteArray before = contents(file);
    addMember("8003", "王五");
    // Something in the folder that cannot be written over stands for a disk refusing the write.
    QDir().mkpath(file + ".partial/locked");
    const auto written = writeCheckedCopy(*copier, file, CopyCheck::Full);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.message().startsWith("数据备份出错，请确定退出了所有应用程序！"));
    EXPECT_EQ(contents(file), before);
}

TEST_F(BackupOps, BackupIntoAFolderWithoutWritePermissionFails) {
    if (geteuid() == 0) GTEST_SKIP() << "the super user writes into any folder";
    const QString dir = folder("readonly");
    const QString file = manualBackupFile(*copier, dir);
    ASSERT_TRUE(writeCheckedCopy(*copier, file, CopyCheck::Full).ok());
    const QByteArray before = contents(file);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto written = writeCheckedCopy(*copier, file, CopyCheck::Full);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(contents(file), before);
}

TEST_F(BackupOps, BackupFolderChecks) {
    const QString home = w.home();
    struct Case {
        QString folder;
        QString refusal;
    };
    const Case cases[] = {
        {QDir(home).filePath("missing"), "路径不存在，不能备份！"},
        {QString(), "路径不存在，不能备份！"},
        {QDir(home).filePath("dat"), "备份路径不对，不能备份！"},
        {QDir(home).filePath("dat") + "/", "备份路径不对，不能备份！"},
        {QDir(home).filePath("backup/../dat"), "备份路径不对，不能备份！"},
        {" " + folder("backup") + " ", QString()},
    };
    for (const Case& c : cases) {
        const auto checked = checkBackupFolder(*copier, home, c.folder);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(checked.ok()) << c.folder.toStdString();
            EXPECT_EQ(checked.value(), QDir(home).filePath("backup/ravozad.db"));
        } else {
            EXPECT_EQ(checked.message(), c.refusal) << c.folder.toStdString();
            EXPECT_EQ(checked.refusal().caption, "提示");
        }
    }
}

TEST_F(BackupOps, RestoreBringsTheCopyBackAndTheProgramGoesOn) {
    const QString file = manualBackupFile(*copier, folder("backup"));
    ASSERT_TRUE(writeCheckedCopy(*copier, file, CopyCheck::Full).ok());
    addMember("8003", "王五");
    ASSERT_EQ(members(), 3);

    ASSERT_TRUE(checkRestoreSource(*copier, file).ok());
    const auto staged = copier->stageRestore(file);
    ASSERT_TRUE(staged.ok()) << staged.message().toStdString();
    const auto installed = copier->installRestore(w.db, staged.value());
    ASSERT_TRUE(installed.ok()) << installed.message().toStdString();

    EXPECT_EQ(members(), 2);
    EXPECT_EQ(w.count("fy_khkhb", "fykh='8003'"), 0);
    EXPECT_EQ(w.count("userk"), 1);
    // The old file is kept aside, and the connection works, working lists included.
    EXPECT_EQ(countIn(QDir(w.home()).filePath("dat/ravozad.before-restore.db"), "fy_khkhb where fykh='8003'"),
              1);
    addMember("8005", "孙七");
    EXPECT_EQ(members(), 3);
    EXPECT_NO_THROW(w.db.exec("delete from fy_xhmxlsb"));
    EXPECT_FALSE(QFileInfo::exists(staged.value()));
}

TEST_F(BackupOps, UnsoundFilesAreRefusedAndTheLiveDataIsUntouched) {
    const QString dir = folder("choices");
    const QString good = manualBackupFile(*copier, dir);
    ASSERT_TRUE(writeCheckedCopy(*copier, good, CopyCheck::Full).ok());
    const QByteArray whole = contents(good);

    const QString empty = QDir(dir).filePath("empty.db");
    write(empty, {});
    const QString text = QDir(dir).filePath("notes.db");
    write(text, QByteArray("会员名单\n张三 8001\n").repeated(200));
    const QString truncated = QDir(dir).filePath("truncated.db");
    write(truncated, whole.left(whole.size() / 2));
    const QString foreign = QDir(dir).filePath("foreign.db");
    {
        Database other("foreign");
        Database::Options o;
        o.path = foreign;
        ASSERT_TRUE(other.open(o));
        other.exec("create table fy_khkhb (fykh text)");
        other.exec("insert into fy_khkhb values('1')");
    }

    for (const QString& file : {empty, text, truncated, foreign}) {
        const auto staged = copier->stageRestore(file);
        EXPECT_FALSE(staged.ok()) << file.toStdString();
        EXPECT_FALSE(staged.message().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(live() + ".restore"));
    }
    EXPECT_EQ(members(), 2);
    addMember("8003", "王五");
    EXPECT_EQ(members(), 3);
}

TEST_F(BackupOps, RestoreRefusesTheLiveFileAMissingFileAndAJournal) {
    EXPECT_EQ(checkRestoreSource(*copier, live()).message(), "以前备份的路径或文件不对，不能备份！");
    EXPECT_EQ(checkRestoreSource(*copier, QDir(w.home()).filePath("dat/../dat/ravozad.db")).message(),
              "以前备份的路径或文件不对，不能备份！");
    EXPECT_EQ(checkRestoreSource(*copier, QDir(w.home()).filePath("nothing.db")).message(),
              "以前备份的路径或文件找不到,不能恢复！");

    const QString file = manualBackupFile(*copier, folder("backup"));
    ASSERT_TRUE(writeCheckedCopy(*copier, file, CopyCheck::Full).ok());
    write(live() + "-journal", "x");
    EXPECT_FALSE(copier->stageRestore(file).ok());
    QFile::remove(live() + "-journal");
    EXPECT_TRUE(copier->stageRestore(file).ok());
}

TEST_F(BackupOps, ACopyThatCannotBeOpenedLeavesTheOldDatabaseInPlace) {
    const QString file = manualBackupFile(*copier, folder("backup"));
    ASSERT_TRUE(writeCheckedCopy(*copier, file, CopyCheck::Full).ok());
    {
        // An older copy whose upgrade cannot run: a table stands where an index must go.
        Database old("old-copy");
        Database::Options o;
        o.path = file;
        ASSERT_TRUE(old.open(o));
        old.exec("delete from schema_version where version>=2");
        old.exec("drop index ix_khkhb_fykh_ci");
        old.exec("create table ix_khkhb_fykh_ci (x text)");
    }
    addMember("8003", "王五");
    const auto staged = copier->stageRestore(file);
    ASSERT_TRUE(staged.ok()) << staged.message().toStdString();
    const auto installed = copier->installRestore(w.db, staged.value());
    ASSERT_FALSE(installed.ok());
    EXPECT_TRUE(installed.message().startsWith("恢复的数据无法打开，原有数据已还原："))
        << installed.message().toStdString();
    ASSERT_TRUE(w.db.isOpen());
    EXPECT_EQ(members(), 3);
}

// Automatic copies: which copies exist before, and what a close at 18:30 leaves.
TEST_F(BackupOps, AutomaticBackupRotation) {
    const QDateTime now(QDate(2024, 3, 5), QTime(18, 30));
    struct Case {
        const char* what;
        QStringList before;
        int keep;
        bool replaced;
        QStringList after;
    };
    const Case cases[] = {
        {"first copy", {}, 30, false, {"2024030518ravOzad.db"}},
        {"same hour's copy is replaced", {"2024030518ravOzad.db"}, 30, true, {"2024030518ravOzad.db"}},
        {"copy from the hour before stays",
         {"2024030517ravOzad.db"},
         30,
         false,
         {"2024030518ravOzad.db", "2024030517ravOzad.db"}},
        {"copy named for a later hour (clock was ahead) stays",
         {"2024030520ravOzad.db"},
         30,
         false,
         {"2024030518ravOzad.db", "2024030520ravOzad.db"}},
        {"only the newest three stay",
         {"2024030118ravOzad.db", "2024030218ravOzad.db", "2024030318ravOzad.db", "2024030418ravOzad.db"},
         3,
         false,
         {"2024030518ravOzad.db", "2024030418ravOzad.db", "2024030318ravOzad.db"}},
        {"replacing the hour's copy counts it once",
         {"2024030516ravOzad.db", "2024030517ravOzad.db", "2024030518ravOzad.db"},
         2,
         true,
         {"2024030518ravOzad.db", "2024030517ravOzad.db"}},
        {"other files are left alone, a half-written copy is cleared",
         {"ravozad.db", "notes.txt", "2024030518ravOzad.db.partial"},
         1,
         false,
         {"2024030518ravOzad.db", "notes.txt", "ravozad.db"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString dir = QDir(w.home()).filePath(QString("auto%1").arg(++n));
        QDir().mkpath(dir);
        for (const QString& name : c.before)
            write(QDir(dir).filePath(name), "old");
        const auto done = automaticBackup(*copier, dir, now, c.keep);
        ASSERT_TRUE(done.ok()) << c.what << ": " << done.message().toStdString();
        EXPECT_TRUE(done->made) << c.what;
        EXPECT_EQ(done->replaced, c.replaced) << c.what;
        QStringList after = QDir(dir).entryList(QDir::Files);
        QStringList expected = c.after;
        after.sort();
        expected.sort();
        EXPECT_EQ(after, expected) << c.what;
        EXPECT_EQ(done->file, QDir(dir).filePath("2024030518ravOzad.db")) << c.what;
        EXPECT_EQ(countIn(done->file, "fy_khkhb where fykh<>'0000'"), 2) << c.what;
    }
}

// Closes of one working day, each after a new member: the hour's copy always holds the state of
// that hour's last close.
TEST_F(BackupOps, AutomaticCopiesOverADayOfCloses) {
    w.settings.strautopath = QDir(w.home()).filePath("auto");
    struct Close {
        QDateTime at;
        QMap<QString, int> copies; // copy → members it holds, after this close
    };
    const QDate day(2024, 3, 5);
    const Close closes[] = {
        {{day, QTime(14, 37)}, {{"2024030514", 3}}},
        {{day, QTime(14, 59)}, {{"2024030514", 4}}},
        {{day, QTime(15, 0)}, {{"2024030514", 4}, {"2024030515", 5}}},
        {{day, QTime(15, 1)}, {{"2024030514", 4}, {"2024030515", 6}}},
        {{day, QTime(23, 59, 59)}, {{"2024030514", 4}, {"2024030515", 6}, {"2024030523", 7}}},
        {{day.addDays(1), QTime(0, 0)},
         {{"2024030514", 4}, {"2024030515", 6}, {"2024030523", 7}, {"2024030600", 8}}},
    };
    int member = 8100;
    for (const Close& c : closes) {
        const std::string when = c.at.toString("yyyy-MM-dd HH:mm:ss").toStdString();
        addMember(QString::number(++member), "会员");
        w.clock.set(c.at);
        const auto done = runAutomaticBackup(w.home(), w.settings, w.clock.now());
        ASSERT_TRUE(done.ok()) << when << ": " << done.message().toStdString();
        // The copy carries the time of its close, as it would on a real day.
        QFile made(done->file);
        ASSERT_TRUE(made.open(QIODevice::ReadWrite));
        ASSERT_TRUE(made.setFileTime(c.at, QFileDevice::FileModificationTime));
        made.close();

        QMap<QString, int> copies;
        for (const QString& name : QDir(w.settings.strautopath).entryList(QDir::Files))
            copies.insert(name.left(10), countIn(QDir(w.settings.strautopath).filePath(name),
                                                 "fy_khkhb where fykh<>'0000'"));
        EXPECT_EQ(copies, c.copies) << when;
    }
}

TEST_F(BackupOps, AFailedAutomaticCopyKeepsTheHoursEarlierCopyAndRemovesNothing) {
    const QString dir = folder("auto");
    const QDateTime first(QDate(2024, 3, 5), QTime(14, 37));
    write(QDir(dir).filePath("2024030513ravOzad.db"), "older");
    ASSERT_TRUE(automaticBackup(*copier, dir, first, 30).ok());
    const QString hour = QDir(dir).filePath("2024030514ravOzad.db");
    const QByteArray before = contents(hour);
    addMember("8003", "王五");
    // Something in the folder that cannot be written over stands for a disk refusing the write.
    QDir().mkpath(hour + ".partial/locked");
    const auto done = automaticBackup(*copier, dir, first.addSecs(22 * 60), 1);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(contents(hour), before);
    EXPECT_EQ(contents(QDir(dir).filePath("2024030513ravOzad.db")), "older");
}

TEST_F(BackupOps, AutomaticBackupFailureIsShownAtTheNextStart) {
    write(QDir(w.home()).filePath("blocker"), "a file where the folder should be");
    w.settings.strautopath = QDir(w.home()).filePath("blocker/backup");
    const QDateTime now(QDate(2024, 3, 5), QTime(18, 30));
    EXPECT_FALSE(runAutomaticBackup(w.home(), w.settings, now).ok());
    const auto note = takeAutomaticBackupFailure(w.home());
    ASSERT_TRUE(note.has_value());
    EXPECT_TRUE(note->contains("2024-03-05 18:30"));
    EXPECT_TRUE(note->contains("blocker/backup"));
    EXPECT_FALSE(takeAutomaticBackupFailure(w.home()).has_value());

    // A later success clears an old note, and the default folder is the program's "backup".
    w.settings.strautopath.clear();
    ASSERT_TRUE(runAutomaticBackup(w.home(), w.settings, now).ok());
    EXPECT_TRUE(QFileInfo::exists(QDir(w.home()).filePath("backup/2024030518ravOzad.db")));
    EXPECT_FALSE(takeAutomaticBackupFailure(w.home()).has_value());
}

TEST_F(BackupOps, OnASharedServerOnlyTheMarkedCounterBacksUpAndRestoreIsRefused) {
    Settings server = w.settings;
    server.db_driver = "postgresql";
    const auto copier = storeCopier(w.home(), server, w.clock);
    ASSERT_TRUE(copier.ok());
    EXPECT_EQ(copier.value()->suffix(), ".dump");
    EXPECT_EQ(manualBackupFile(*copier.value(), "/media/usb"), "/media/usb/ravozad.dump");
    const auto refused = checkRestoreSource(*copier.value(), live());
    EXPECT_TRUE(refused.message().contains("pg_restore")) << refused.message().toStdString();
    EXPECT_TRUE(refused.message().contains("在共享服务器上恢复数据"));

    // Which counter copies the store as it closes.
    struct Case {
        QString driver;
        QString onClose;
        bool backsUp;
    };
    const Case cases[] = {
        {"sqlite", "", true},         {"sqlite", "false", false},     {"postgresql", "", false},
        {"postgresql", "true", true}, {"postgresql", "FALSE", false},
    };
    for (const Case& c : cases) {
        Settings s;
        s.db_driver = c.driver;
        s.autobackup_on_close = c.onClose;
        EXPECT_EQ(s.backsUpOnClose(), c.backsUp) << c.driver.toStdString() << " " << c.onClose.toStdString();
    }
    const auto automatic = runAutomaticBackup(w.home(), server, QDateTime::currentDateTime());
    ASSERT_TRUE(automatic.ok());
    EXPECT_FALSE(automatic->made);
    EXPECT_FALSE(QFileInfo::exists(QDir(w.home()).filePath("backup")));
    EXPECT_FALSE(takeAutomaticBackupFailure(w.home()).has_value());
}

TEST_F(BackupOps, CopiesAndTheirFoldersAreOwnerOnlyWhateverTheUmask) {
    const mode_t mask = ::umask(0);
    const QString manual = manualBackupFile(*copier, folder("usb"));
    const bool written = writeCheckedCopy(*copier, manual, CopyCheck::Full).ok();
    w.settings.strautopath = QDir(w.home()).filePath("auto/daily");
    const auto automatic =
        runAutomaticBackup(w.home(), w.settings, QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
    const auto staged = copier->stageRestore(manual);
    ::umask(mask);
    ASSERT_TRUE(written);
    ASSERT_TRUE(automatic.ok()) << automatic.message().toStdString();
    ASSERT_TRUE(staged.ok()) << staged.message().toStdString();
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
    };
    EXPECT_EQ(mode(manual), 0600u);
    EXPECT_EQ(mode(automatic->file), 0600u);
    EXPECT_EQ(mode(w.settings.strautopath), 0700u);
    EXPECT_EQ(mode(QDir(w.home()).filePath("auto")), 0700u);
    EXPECT_EQ(mode(staged.value()), 0600u);
}

TEST(PgDumpCommand, ThePasswordTravelsInTheEnvironmentOnly) {
    Settings s;
    s.db_driver = "postgresql";
    s.db_host = "db.shop";
    s.db_port = "5433";
    s.db_user = "counter";
    s.db_name = "ravozad";
    s.db_password = "s3cret-pw";
    const QStringList args = pgDumpArguments(s, "/media/usb/ravozad.dump.partial");
    EXPECT_EQ(args, (QStringList{"--format=custom", "--no-password", "--file=/media/usb/ravozad.dump.partial",
                                 "--host=db.shop", "--port=5433", "--username=counter", "--dbname=ravozad"}));
    for (const QString& a : args)
        EXPECT_FALSE(a.contains("s3cret")) << a.toStdString();
    EXPECT_EQ(pgDumpEnvironment(s).value("PGPASSWORD"), "s3cret-pw");
    // The local server's socket, the login name and ~/.pgpass: nothing is named.
    s.db_host.clear();
    s.db_user.clear();
    EXPECT_EQ(pgDumpArguments(s, "f"), (QStringList{"--format=custom", "--no-password", "--file=f",
                                                    "--port=5433", "--dbname=ravozad"}));
}

// The shared server's copies, on the test server.
struct PgBackup : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        if (!w.onPostgres()) GTEST_SKIP() << kOneStoreOnly << "pg_dump copies a shared server";
    }
};

TEST_F(PgBackup, ADumpIsWrittenOwnerOnlyCheckedAndRotatedLikeTheFileCopies) {
    w.db.exec("insert into fy_khkhb(fykh,fyxm,fydj,kxhje,drq) values('8001','张三','普通卡',100,:d)",
              {{":d", w.clock.today()}});
    const auto copier = storeCopier(w.home(), w.settings, w.clock).value();
    const QString dir = QDir(w.home()).filePath("usb");
    QDir().mkpath(dir);
    const auto file = checkBackupFolder(*copier, w.home(), dir);
    ASSERT_TRUE(file.ok()) << file.message().toStdString();
    EXPECT_EQ(QFileInfo(file.value()).fileName(), "ravozad.dump");
    const mode_t mask = ::umask(0);
    const auto written = backUp(w.session, *copier, file.value());
    ::umask(mask);
    ASSERT_TRUE(written.ok()) << written.message().toStdString();
    EXPECT_EQ(QFile::permissions(file.value()) & 0x0077, 0);
    EXPECT_TRUE(copier->checkCopy(file.value(), CopyCheck::Full).ok());

    // A dump of something else is not taken for a copy of the shop.
    const QString foreign = QDir(dir).filePath("foreign.dump");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PGDMP but not really");
    }
    EXPECT_FALSE(copier->checkCopy(foreign, CopyCheck::Full).ok());

    // The counter marked for it copies the server as it closes, named and rotated as file copies.
    w.settings.autobackup_on_close = "true";
    w.settings.strautopath = QDir(w.home()).filePath("auto");
    w.settings.autobackup_keep = "2";
    QStringList made;
    for (int hour : {16, 17, 18}) {
        const auto done =
            runAutomaticBackup(w.home(), w.settings, QDateTime(QDate(2024, 3, 5), QTime(hour, 5)));
        ASSERT_TRUE(done.ok()) << done.message().toStdString();
        EXPECT_TRUE(done->made);
    }
    QStringList kept = QDir(w.settings.strautopath).entryList(QDir::Files);
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"2024030517ravOzad.dump", "2024030518ravOzad.dump"}));

    // A dump that fails leaves no file and says why.
    Settings wrong = w.settings;
    wrong.db_name = "no_such_shop";
    const auto wrongCopier = storeCopier(w.home(), wrong, w.clock).value();
    const QString failed = QDir(dir).filePath("failed.dump");
    const auto refused = writeCheckedCopy(*wrongCopier, failed, CopyCheck::Full);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains("no_such_shop")) << refused.message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(failed));
    EXPECT_FALSE(QFileInfo::exists(failed + ".partial"));
}

} // namespace
