/*
 * Works out the program's folder and the file names a restore uses, repairs a restore that stopped
 * between its two renames, and opens the store. For a server, openStore checks the connection
 * settings and copies them into Database::Options. For SQLite, it prepares the owner-only "dat"
 * folder, runs recoverInterruptedRestore, and creates the file if it is missing. It then brings
 * the schema up to date (seeding a new store inside that step), creates the scratch tables and
 * registers a hook that recreates them on reconnection. A DbError at that stage closes the
 * connection and returns its message.
 */
#include "core/store.h"

#include "core/schema.h"
#include "core/seed.h"
#include "core/settings.h"
#include "platform/database.h"
#include "platform/password_hash.h"
#include "platform/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

QString storeFilePath(const QString& home) {
    return QDir(home).filePath("dat/ravozad.db");
}

// The staged copy is the live name plus ".restore", so it sits in the same "dat" folder and can be
// renamed over the live file.
QString stagedRestorePath(const QString& home) {
    return storeFilePath(home) + ".restore";
}

QString setAsideStorePath(const QString& home) {
    return QDir(home).filePath("dat/ravozad.before-restore.db");
}

QString recoverInterruptedRestore(const QString& home) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("Store", text); };
    const QString live = storeFilePath(home);
    const QString staged = stagedRestorePath(home);
    const QString aside = setAsideStorePath(home);
    // A live file means neither rename has happened; the set-aside file, if there is one, is left
    // as it is.
    if (QFileInfo::exists(live)) {
        // Staging stopped before the install began: the live store was never touched.
        if (QFileInfo::exists(staged)) QFile::remove(staged);
        return {};
    }
    // Returns whether the rename worked; the folder is synced only after a successful one.
    const auto moveInto = [&](const QString& from) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(live).toStdString(),
                                ec);
        if (!ec) syncFolder(QFileInfo(live).path());
        return !ec;
    };
    // The staged copy is tried first; if its rename fails, the set-aside store is tried next, so
    // one of the two copies is put back.
    if (QFileInfo::exists(staged)) {
        // The staged copy passed every check before the install began.
        if (moveInto(staged))
            return tr("上次数据恢复在完成前被中断，现已完成恢复：使用的是所选备份中的数据。");
    }
    if (QFileInfo::exists(aside)) {
        if (moveInto(aside)) return tr("上次数据恢复在完成前被中断，现已还原恢复之前的数据，请重新恢复。");
    }
    // Neither file present (nothing interrupted, or a first start) gives an empty note, and
    // openStore then creates a new file.
    return {};
}

// Example: no `--home`, executable in "/usr/bin" with "/usr/share/mulan" present gives the user
// data folder; a writable unpacked folder gives its own absolute path. A relative `--home` is
// resolved against the working directory.
QString programHome(const QString& requested, const QString& executableFolder,
                    const QString& userDataFolder) {
    if (!requested.isEmpty()) return QDir(requested).absolutePath();
    const QDir exe(executableFolder);
    const bool installed =
        exe.dirName() == QLatin1String("bin") && QFileInfo(exe.filePath("../share/mulan")).isDir();
    if (!installed && QFileInfo(executableFolder).isWritable()) return QDir(executableFolder).absolutePath();
    return userDataFolder;
}

bool openStore(Database& db, const QString& home, const Settings& settings, const Clock& clock,
               QString* error, bool demo, QString* recovered) {
    Database::Options o;
    if (settings.usesServer()) {
        if (const QString problem = settings.databaseSettingsProblem(); !problem.isEmpty()) {
            if (error) *error = problem;
            return false;
        }
        o.driver = "QPSQL";
        o.host = settings.db_host;
        o.port = settings.db_port.toInt();
        o.name = settings.db_name;
        o.user = settings.db_user;
        o.password = settings.db_password;
        o.sslMode = settings.db_sslmode.trimmed();
        // An empty timeout leaves the Options default in place.
        if (!settings.db_connect_timeout.trimmed().isEmpty())
            o.connectTimeout = settings.db_connect_timeout.trimmed().toInt();
    } else {
        QDir dir(home);
        // Members' data: the folder and the file are the owner's only, from their creation on.
        if (!makePrivateFolder(dir.filePath("dat"))) {
            if (error) *error = QStringLiteral("无法创建数据目录：") + dir.filePath("dat");
            return false;
        }
        // A folder made by an earlier version may still be open to others.
        QFile::setPermissions(dir.filePath("dat"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // This must come before the existence check below: with a restore stopped midway there is
        // no live file, and a fresh empty store would be created over the gap.
        const QString note = recoverInterruptedRestore(home);
        if (recovered) *recovered = note;
        o.path = storeFilePath(home);
        if (!QFile::exists(o.path) && !createPrivateFile(o.path, error)) return false;
        // Applied to an existing file as well, so a file created earlier is narrowed too.
        QFile::setPermissions(o.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!db.open(o, error)) return false;
    try {
        // Hashing is slow: it is done before the transaction, and only for a store still to be made.
        const QString adminHash =
            schema::version(db) == 0 ? hashPassword(settings.admin_password) : QString();
        schema::migrate(db, [&] { seedNewDatabase(db, clock, SeedOptions{adminHash, demo}); });
        schema::createScratchTables(db);
        // A new connection to the server starts with none of this counter's scratch tables.
        db.setReconnectHook([](Database& again) { schema::createScratchTables(again); });
    } catch (const DbError& e) {
        // Closing here leaves the caller with no connection to a half-migrated store.
        if (error) *error = e.message();
        db.close();
        return false;
    }
    return true;
}
