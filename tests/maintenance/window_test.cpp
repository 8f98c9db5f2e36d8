/*
 * Drives the maintenance windows against a MaintenanceFixture world: TFormxtbf for backup and
 * restore, TFormxtcsh for clearing tables, Tqdljfm and TFormqdlj2 for picking folders, and the
 * main window's automatic copy on close. Every window reports through w.prompt, whose texts()
 * record what was shown and whose answers list feeds the yes/no questions in order. The shared
 * Ttsfm notice records each busy text it showed. Tests set answers, fields or replacement
 * callbacks first, click buttons by caption, then check the prompt log, the database through
 * members() and w.count, and the settings file reread from disk.
 */
#include "core/main_window.h"
#include "maintenance/backup_ops.h"
#include "maintenance/backup_window.h"
#include "maintenance/busy_notice.h"
#include "maintenance/folder_dialogs.h"
#include "maintenance/init_window.h"
#include "maintenance/maintenance_install.h"

#include "core/date_picker.h"
#include "maintenance_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Adds one Ttsfm notice per test, handed to every window the test builds, so shownTexts() collects
// the busy texts of all of them.
struct MaintenanceWindows : MaintenanceFixture {
    Ttsfm notice;
};

TEST_F(MaintenanceWindows, BackupWindowOpensOnTheDefaultFolder) {
    // Constructing the window is enough to save the default automatic folder: the reload of the
    // settings file below finds it before anything is clicked or closed.
    TFormxtbf window(w.services, w.home(), notice);
    EXPECT_EQ(window.windowTitle(), "数据备份与恢复");
    EXPECT_TRUE(window.defaultChoice()->isChecked());
    EXPECT_EQ(window.folderField()->text(), QDir(w.home()).filePath("backup"));
    EXPECT_FALSE(window.folderField()->isEnabled());
    EXPECT_FALSE(window.folderButton()->isEnabled());
    EXPECT_FALSE(window.restoreField()->isEnabled());
    EXPECT_EQ(window.autoField()->text(), QDir(w.home()).filePath("backup"));
    Settings saved(w.settings.path());
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.strautopath, QDir(w.home()).filePath("backup"));

    window.folderChoice()->setChecked(true);
    EXPECT_TRUE(window.folderField()->isEnabled());
    EXPECT_FALSE(window.restoreField()->isEnabled());
    window.folderField()->clear();
    // keyClicks goes through the field's key handling, so "usb/1-a" ending up as "usb1a" shows
    // that typing drops the slash and the dash.
    QTest::keyClicks(window.folderField(), "usb/1-a");
    EXPECT_EQ(window.folderField()->text(), "usb1a");

    // Switching to the restore choice disables the backup folder field and enables the restore
    // field, the reverse of the folder choice above.
    window.restoreChoice()->setChecked(true);
    EXPECT_TRUE(window.restoreField()->isEnabled());
    EXPECT_FALSE(window.folderField()->isEnabled());
    // With the restore choice checked, backing up has no folder to use and is refused with a
    // prompt asking for a backup path.
    window.button("备份")->click();
    EXPECT_EQ(w.prompt.texts(), QStringList({"请您先选择备份路径！"}));

    // Closing keeps the automatic backup folder.
    window.autoField()->setText(folder("nightly"));
    window.close();
    // saved is reloaded from the same file, so this reads what close wrote rather than the value
    // from the first load.
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.strautopath, folder("nightly"));
}

// Back up, add a member, restore: the member is gone, the rest is there, a new log-in is asked.
TEST_F(MaintenanceWindows, BackupThenRestoreBringsTheEarlierStateBack) {
    {
        // The block destroys the first window before the member is added, so the restore below
        // runs in a fresh window.
        TFormxtbf window(w.services, w.home(), notice);
        window.button("备份")->click();
        EXPECT_EQ(w.prompt.texts(), QStringList({"数据备份完毕"}));
        // The busy notice showed exactly one text during the backup and is hidden again once the
        // backup returns.
        EXPECT_EQ(notice.shownTexts(), QStringList({"系统正在进行数据备份,请稍候..."}));
        EXPECT_FALSE(notice.isVisible());
    }
    // The default-folder backup writes backup/ravozad.db under home; the restore later reads this
    // exact file.
    const QString copy = QDir(w.home()).filePath("backup/ravozad.db");
    ASSERT_TRUE(QFileInfo::exists(copy));
    addMember("8003", "王五");
    w.prompt.clear();

    TFormxtbf window(w.services, w.home(), notice);
    bool relogin = false;
    window.restored = [&] { relogin = true; };
    window.button("恢复")->click();
    // Restoring while the default choice is still checked has no source path, so it is refused
    // before any question is asked.
    EXPECT_EQ(w.prompt.texts(), QStringList({"请您先选择需恢复的源数据路径！"}));
    window.restoreChoice()->setChecked(true);
    // chooseRestoreFile replaces the file dialog, so clicking the browse button fills the restore
    // field with copy.
    window.chooseRestoreFile = [&](QWidget*) { return copy; };
    window.restoreField()->setFocus();
    window.restoreButton()->click();
    EXPECT_EQ(window.restoreField()->text(), copy);

    w.prompt.clear();
    // The confirmation is answered no, so nothing is restored: the three members (the fixture's
    // two plus 8003) remain and restored is not called.
    w.prompt.answers = {false};
    window.button("恢复")->click();
    EXPECT_EQ(members(), 3);
    EXPECT_FALSE(relogin);

    w.prompt.clear();
    w.prompt.answers = {true};
    window.button("恢复")->click();
    EXPECT_EQ(w.prompt.texts(),
              QStringList({"您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!",
                           "数据已经恢复!"}));
    EXPECT_TRUE(relogin);
    // Answered yes, the restore brings back the backup's two members and one userk row, and calls
    // restored so a new log-in can follow.
    EXPECT_EQ(members(), 2);
    EXPECT_EQ(w.count("userk"), 1);
}

// On a shared server the window dumps the store with pg_dump and sends a restore to the server's
// administrator before asking anything.
TEST(SharedServerWindow, BackupDumpsTheServerAndRestoreIsRefusedBeforeTheQuestion) {
    TestWorld w;
    // Needs a Postgres world, so it builds its own TestWorld instead of the fixture and skips on
    // any other store.
    if (!w.onPostgres()) GTEST_SKIP() << kOneStoreOnly << "pg_dump copies a shared server";
    Ttsfm notice;
    TFormxtbf window(w.services, w.home(), notice);
    window.button("备份")->click();
    EXPECT_EQ(w.prompt.texts(), QStringList({"数据备份完毕"}));
    // On Postgres the backup is a .dump file instead of the .db copy made on the other store.
    EXPECT_TRUE(QFileInfo::exists(QDir(w.home()).filePath("backup/ravozad.dump")));

    w.prompt.clear();
    TFormxtbf again(w.services, w.home(), notice);
    again.restoreChoice()->setChecked(true);
    again.restoreField()->setText(QDir(w.home()).filePath("backup/ravozad.dump"));
    w.prompt.answers = {true};
    again.button("恢复")->click();
    // Only one prompt appears although a yes answer was queued: the refusal naming pg_restore
    // comes before the confirmation question.
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_TRUE(w.prompt.last().contains("pg_restore")) << w.prompt.last().toStdString();
}

TEST_F(MaintenanceWindows, RestoreOfATextFileIsRefusedWithTheReason) {
    // The file has the database extension but text content, so the refusal has to come from
    // reading the file, not from its name.
    const QString text = QDir(folder("docs")).filePath("list.db");
    write(text, "not a database at all, just notes");
    TFormxtbf window(w.services, w.home(), notice);
    window.restoreChoice()->setChecked(true);
    window.restoreField()->setText(text);
    w.prompt.answers = {true};
    window.button("恢复")->click();
    // Two prompts: the confirmation answered yes, then the error; the two members are still there,
    // so the store was left as it was.
    ASSERT_EQ(w.prompt.shown.size(), 2);
    EXPECT_EQ(w.prompt.shown[1].kind, Prompt::Kind::Error);
    EXPECT_TRUE(w.prompt.shown[1].text.startsWith("所选文件已损坏或不是本系统的数据文件："));
    EXPECT_EQ(members(), 2);
}

TEST_F(MaintenanceWindows, InitializationWindowAsksAndClears) {
    TFormxtcsh window(w.services, notice);
    EXPECT_EQ(window.dateField()->text(), "2024-02-04");
    window.button("初始化")->click();
    // Pressing with no box ticked is refused before any question is asked.
    EXPECT_EQ(w.prompt.texts(), QStringList({"请至少钩选一项进行初始化！"}));

    w.db.exec("insert into fy_czb(jylsh,fykh,jfrq) values('CZ1','8001','2024-01-01')");
    window.box("清空会员充值信息表")->setChecked(true);
    w.prompt.clear();
    window.button("初始化")->click(); // answered No
    // The refused run leaves the inserted recharge row in fy_czb.
    EXPECT_EQ(w.count("fy_czb"), 1);

    w.prompt.clear();
    w.prompt.answers = {true};
    window.button("初始化")->click();
    EXPECT_EQ(w.prompt.texts(), QStringList({"您确定要初始化吗？", "数据清除成功！"}));
    EXPECT_EQ(notice.shownTexts(), QStringList({"系统正在清空数据，请稍等..."}));
    // Only the ticked table is emptied; both members survive the clearing.
    EXPECT_EQ(w.count("fy_czb"), 0);
    EXPECT_EQ(members(), 2);
}

TEST_F(MaintenanceWindows, FolderDialogsChooseAndCreateFolders) {
    const QString base = folder("disk");
    // askName replaces the name question, so newFolder creates that folder under base on disk and
    // adds it to the dialog's list.
    Tqdljfm dialog(w.services, base);
    EXPECT_EQ(dialog.windowTitle(), "确定路径");
    dialog.askName = [](QWidget*) { return QStringLiteral("备份2024"); };
    dialog.newFolder();
    EXPECT_TRUE(QFileInfo(QDir(base).filePath("备份2024")).isDir());
    ASSERT_EQ(dialog.folders()->findItems("备份2024", Qt::MatchExactly).size(), 1);
    // Double-clicking the new item makes it the dialog's chosen folder, which the confirm button
    // then accepts.
    emit dialog.folders()->itemDoubleClicked(
        dialog.folders()->findItems("备份2024", Qt::MatchExactly).first());
    EXPECT_EQ(dialog.folder(), QDir(base).filePath("备份2024"));
    dialog.button("确定&Y")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Confirming TFormqdlj2 writes base both to w.settings in memory and to the settings file, as
    // the reload below shows.
    TFormqdlj2 automatic(w.services, base);
    EXPECT_EQ(automatic.windowTitle(), "自动备份路径选择");
    automatic.button("确定&Y")->click();
    EXPECT_EQ(w.settings.strautopath, base);
    Settings saved(w.settings.path());
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.strautopath, base);
}

TEST_F(MaintenanceWindows, ClosingTheProgramMakesTheAutomaticCopyBeforeTheDatabaseCloses) {
    // The clock is set to now so the expected copy name can be rebuilt later from w.clock.now().
    w.settings.strautopath = QDir(w.home()).filePath("auto");
    w.clock.set(QDateTime::currentDateTime());
    bool closedAfterCopy = false;
    {
        MainWindow main(w.services, w.home());
        installMaintenance(main);
        // The hook runs at shutdown and closes the database; closedAfterCopy records whether a
        // copy already existed by then, so the copy must be made before the hook.
        main.setShutdownHook([&] {
            closedAfterCopy = !QDir(w.settings.strautopath).entryList(QDir::Files).isEmpty();
            w.db.close();
        });
        // Granting the menu and its two entries enables them, and openWindow returns windows of
        // the classes installMaintenance registered.
        main.applyGrants({"m_xtwh", "s_sjbf", "s_csh"});
        EXPECT_TRUE(main.action("s_sjbf")->isEnabled());
        EXPECT_NE(qobject_cast<TFormxtbf*>(main.openWindow("s_sjbf")), nullptr);
        EXPECT_NE(qobject_cast<TFormxtcsh*>(main.openWindow("s_csh")), nullptr);
        main.close();
    }
    EXPECT_TRUE(closedAfterCopy);
    const QStringList copies = QDir(w.settings.strautopath).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The single copy is named by automaticBackupName for the clock's time with a .db suffix, and
    // holds the two members (rows whose fykh is not '0000').
    EXPECT_EQ(copies.first(), automaticBackupName(w.clock.now(), ".db"));
    EXPECT_EQ(countIn(QDir(w.settings.strautopath).filePath(copies.first()), "fy_khkhb where fykh<>'0000'"),
              2);
}

TEST_F(MaintenanceWindows, AFailedAutomaticBackupIsShownAtTheNextStart) {
    // A plain file named blocker means blocker/sub can never be created as a folder, so the
    // automatic backup fails.
    write(QDir(w.home()).filePath("blocker"), "x");
    w.settings.strautopath = QDir(w.home()).filePath("blocker/sub");
    ASSERT_FALSE(runAutomaticBackup(w.home(), w.settings, QDateTime::currentDateTime()).ok());
    // The next main window shows exactly one prompt about the failed automatic backup, so the
    // failure outlives the call that produced it.
    MainWindow main(w.services, w.home());
    installMaintenance(main);
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_TRUE(w.prompt.last().contains("自动备份失败"));
}

} // namespace
