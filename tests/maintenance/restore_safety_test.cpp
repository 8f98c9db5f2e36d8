#include "core/main_window.h"
#include "core/operation.h"
#include "maintenance/backup_ops.h"
#include "platform/store_file_check.h"

#include "maintenance_fixture.h"

#include <QFileInfo>
#include <map>

// A restore on a bad day: a copy taken while a program wrote, a power cut between the restore's
// renames, another program still running on the file a restore replaced, an operator without the
// grant.

namespace {

using RestoreSafety = MaintenanceFixture;

// Every card with its holder and balance: what a wrong restore would change.
std::map<QString, QString> cards(Database& db) {
    std::map<QString, QString> out;
    for (const Row& r : db.rows("select fykh, fyxm, kxhje from fy_khkhb"))
        out[r.value("fykh").toString()] = r.value("fyxm").toString() + " " + r.value("kxhje").toString();
    return out;
}

// Leaves `file` as a copy taken in the middle of a write: the file's bytes hold `sql` as if
// committed, and beside it the journal of that write, which SQLite rolls back on the next open.
void leaveWriteUnfinished(const QString& file, const QString& sql) {
    const QString journal = file + "-journal";
    const QString kept = file + ".journal-kept";
    {
        Database writer("unfinished-writer");
        Database::Options o;
        o.path = file;
        ASSERT_TRUE(writer.open(o));
        // Unsynced: the journal's header counts its pages by the file's size, as after a crash.
        writer.exec("PRAGMA synchronous = OFF");
        Transaction tx(writer);
        writer.exec(sql);
        ASSERT_TRUE(QFileInfo::exists(journal));
        ASSERT_TRUE(QFile::copy(journal, kept));
        tx.commit();
    }
    ASSERT_TRUE(QFile::rename(kept, journal));
}

TEST_F(RestoreSafety, ACopyTakenMidWriteIsRefusedAndNoBalanceChanges) {
    const QString dir = folder("usb");
    const QString copy = QDir(dir).filePath("ravozad.db");
    ASSERT_TRUE(writeCheckedCopy(*copier, copy, CopyCheck::Full).ok());
    leaveWriteUnfinished(copy, "update fy_khkhb set kxhje=999999");
    {
        // The bytes alone pass for a sound store holding the write that never committed.
        const QString bare = QDir(folder("bare")).filePath("bare.db");
        ASSERT_TRUE(QFile::copy(copy, bare));
        EXPECT_EQ(countIn(bare, "fy_khkhb where kxhje=999999"), 3);
        // With its journal, SQLite rolls the write back.
        const QString whole = QDir(folder("whole")).filePath("whole.db");
        ASSERT_TRUE(QFile::copy(copy, whole));
        ASSERT_TRUE(QFile::copy(copy + "-journal", whole + "-journal"));
        EXPECT_EQ(countIn(whole, "fy_khkhb where kxhje=999999"), 0);
    }
    const auto before = cards(w.db);
    const QStringList tables = dumpTables(w.db);

    struct Case {
        const char* what;
        QString besideChosen; // the journal left beside the chosen file
    };
    const Case cases[] = {
        {"rollback journal of the unfinished write", "-journal"},
        {"write-ahead log of a program still open", "-wal"},
    };
    for (const Case& c : cases) {
        if (c.besideChosen == "-wal") {
            ASSERT_TRUE(QFile::rename(copy + "-journal", copy + "-wal"));
        }
        const auto staged = stageRestore(w.session, *copier, copy);
        ASSERT_FALSE(staged.ok()) << c.what;
        EXPECT_TRUE(staged.message().startsWith("所选文件正在被其它程序写入或未正常关闭"))
            << c.what << ": " << staged.message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(stagedRestorePath(w.home()))) << c.what;
        EXPECT_EQ(cards(w.db), before) << c.what;
        EXPECT_EQ(dumpTables(w.db), tables) << c.what;
    }
}

// A power cut after each step of the install, then the program started again: the shop is the
// old one or the restored one, never a new demo shop, and a later restore works.
TEST_F(RestoreSafety, ARestoreStoppedAfterAnyStepLeavesTheOldOrTheRestoredShop) {
    struct Stopped {};
    const std::map<QString, QString> old = {
        {"0000", "无卡客户 0"}, {"8001", "张三 100"}, {"8002", "李四 100"}, {"8003", "王五 100"}};
    std::map<QString, QString> restored = old;
    restored.erase("8003");
    struct Case {
        RestoreStep stop;
        bool restoredShop; // else the old one
        bool told;         // the start-up says what it did
    };
    const Case cases[] = {
        {RestoreStep::Closed, false, false},
        {RestoreStep::SetAside, true, true},
        {RestoreStep::InPlace, true, false},
        {RestoreStep::Synced, true, false},
    };
    for (const Case& c : cases) {
        const std::string what = "stopped after step " + std::to_string(static_cast<int>(c.stop));
        TestWorld world;
        world.db.exec("delete from fy_khkhb where fykh<>'0000'");
        for (const auto& [fykh, name] : std::map<QString, QString>{{"8001", "张三"}, {"8002", "李四"}})
            world.db.exec("insert into fy_khkhb(fykh,fyxm,fydj,kxhje,drq) values(:k,:n,'普通卡',100,:d)",
                          {{":k", fykh}, {":n", name}, {":d", world.clock.today()}});
        world.db.exec("update fy_khkhb set kxhje=0 where fykh='0000'");
        const auto own = storeCopier(world.home(), world.settings, world.clock).value();
        const QString copy = QDir(world.home()).filePath("backup.db");
        ASSERT_TRUE(writeCheckedCopy(*own, copy, CopyCheck::Full).ok()) << what;
        world.db.exec("insert into fy_khkhb(fykh,fyxm,fydj,kxhje,drq) values('8003','王五','普通卡',100,:d)",
                      {{":d", world.clock.today()}});
        const auto staged = own->stageRestore(copy);
        ASSERT_TRUE(staged.ok()) << what;
        own->afterRestoreStep = [&](RestoreStep s) {
            if (s == c.stop) throw Stopped{};
        };
        EXPECT_THROW(own->installRestore(world.db, staged.value()), Stopped) << what;
        own->afterRestoreStep = nullptr;

        // The next start, as the program makes it (a new store would be a demo shop).
        Database started("started");
        QString error, recovered;
        ASSERT_TRUE(openStore(started, world.home(), world.settings, world.clock, &error, true, &recovered))
            << what << ": " << error.toStdString();
        EXPECT_EQ(cards(started), c.restoredShop ? restored : old) << what;
        EXPECT_EQ(!recovered.isEmpty(), c.told) << what << ": " << recovered.toStdString();
        started.close();

        // Nothing is lost on the way: the next restore works and keeps the shop aside.
        ASSERT_TRUE(world.openAnotherConnection(world.db)) << what;
        const auto again = own->stageRestore(copy);
        ASSERT_TRUE(again.ok()) << what << ": " << again.message().toStdString();
        ASSERT_TRUE(own->installRestore(world.db, again.value()).ok()) << what;
        EXPECT_EQ(world.count("fy_khkhb", "fykh in ('8001','8002')"), 2) << what;
        EXPECT_EQ(world.count("fy_khkhb", "fykh='8003'"), 0) << what;
    }
}

TEST_F(RestoreSafety, WithoutALiveFileTheSetAsideShopIsPutBackNeverANewOne) {
    addMember("8003", "王五");
    const auto before = cards(w.db);
    w.db.close();
    // A restore whose copy could not be opened was putting the old store back when the power went.
    ASSERT_TRUE(QFile::rename(live(), setAsideStorePath(w.home())));
    QString error, recovered;
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error, true, &recovered))
        << error.toStdString();
    EXPECT_EQ(cards(w.db), before);
    EXPECT_TRUE(recovered.contains("还原")) << recovered.toStdString();
    // A staged copy beside a live store is a restore that never began: it goes, the shop stays.
    w.db.close();
    write(stagedRestorePath(w.home()), "half a copy");
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error, true, &recovered));
    EXPECT_TRUE(recovered.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stagedRestorePath(w.home())));
    EXPECT_EQ(cards(w.db), before);
}

TEST_F(RestoreSafety, AProgramWhoseFileWasRestoredByAnotherIsToldToRestart) {
    Database other("other-program");
    ASSERT_TRUE(w.openAnotherConnection(other));
    EXPECT_FALSE(storeFileReplaced(other));
    const QString copy = QDir(folder("usb")).filePath("ravozad.db");
    ASSERT_TRUE(writeCheckedCopy(*copier, copy, CopyCheck::Full).ok());
    const auto staged = copier->stageRestore(copy);
    ASSERT_TRUE(staged.ok());
    ASSERT_TRUE(copier->installRestore(w.db, staged.value()).ok());

    EXPECT_FALSE(storeFileReplaced(w.db)) << "the restoring program reopened the new file";
    EXPECT_TRUE(storeFileReplaced(other));
    // The other program's connection is on the file set aside: its writes cannot be kept.
    try {
        other.exec(
            "insert into fy_khkhb(fykh,fyxm,fydj,kxhje,drq) values('8009','x','普通卡',1,'2024-03-05')");
        ADD_FAILURE() << "a write on the replaced file went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("readonly")) << e.message().toStdString();
    }
    // An operation there says what to do instead of SQLite's words.
    const auto refused = writeAll<Done>(other, [&]() -> Outcome<Done> {
        other.exec("update fy_khkhb set kxhje=kxhje+1 where fykh='8001'");
        return Done{};
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), storeReplacedMessage());

    // Its main window tells the operator once.
    ScriptedPrompt prompt;
    Services services{other, w.session, w.settings, w.clock, prompt, w.sms, w.reports, w.dialogs, w.receipts};
    MainWindow main(services, w.home());
    EXPECT_TRUE(main.checkStoreFile());
    EXPECT_TRUE(main.checkStoreFile());
    EXPECT_EQ(prompt.texts(), QStringList{"数据文件已被恢复或替换，请重新启动程序。"});
    EXPECT_EQ(main.statusText(4), "数据文件已被恢复或替换，请重新启动程序。");
}

TEST_F(RestoreSafety, BackupAndRestoreRefuseAnOperatorWithoutTheGrant) {
    const QString copy = QDir(folder("usb")).filePath("ravozad.db");
    ASSERT_TRUE(writeCheckedCopy(*copier, copy, CopyCheck::Full).ok());
    addMember("8003", "王五");
    const QString target = QDir(folder("other")).filePath("ravozad.db");
    struct Case {
        const char* what;
        std::function<Outcome<Done>()> run;
    };
    const Case cases[] = {
        {"backup", [&] { return backUp(w.session, *copier, target); }},
        {"restore",
         [&]() -> Outcome<Done> {
             const auto staged = stageRestore(w.session, *copier, copy);
             if (!staged) return staged.refusal();
             return installRestore(w.session, *copier, w.db, staged.value());
         }},
    };
    w.session.operatorCode = "cashier";
    w.session.grants = QSet<QString>{"s_fyxh"};
    for (const Case& c : cases)
        EXPECT_EQ(c.run().message(), "您没有此操作权限") << c.what;
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(w.count("fy_khkhb", "fykh='8003'"), 1);
    EXPECT_FALSE(QFileInfo::exists(stagedRestorePath(w.home())));

    w.session.grants = QSet<QString>{"s_sjbf"};
    for (const Case& c : cases) {
        const auto done = c.run();
        EXPECT_TRUE(done.ok()) << c.what << ": " << done.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(w.count("fy_khkhb", "fykh='8003'"), 0);
}

} // namespace
