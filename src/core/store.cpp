#include "core/store.h"

#include "core/schema.h"
#include "core/seed.h"
#include "core/settings.h"
#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString storeFilePath(const QString& home) {
    return QDir(home).filePath("dat/ravozad.db");
}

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
               QString* error, bool demo) {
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
        if (!settings.db_connect_timeout.trimmed().isEmpty())
            o.connectTimeout = settings.db_connect_timeout.trimmed().toInt();
    } else {
        QDir dir(home);
        if (!dir.mkpath("dat")) {
            if (error) *error = QStringLiteral("无法创建数据目录：") + dir.filePath("dat");
            return false;
        }
        // Members' data: the folder and the file are the owner's only.
        QFile::setPermissions(dir.filePath("dat"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        o.path = storeFilePath(home);
        if (!QFile::exists(o.path)) {
            QFile f(o.path);
            if (!f.open(QIODevice::WriteOnly)) {
                if (error) *error = f.errorString();
                return false;
            }
            f.close();
        }
        QFile::setPermissions(o.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (!db.open(o, error)) return false;
    try {
        schema::migrate(db, [&] { seedNewDatabase(db, clock, SeedOptions{settings.admin_password, demo}); });
        schema::createScratchTables(db);
        // A new connection to the server starts with none of this counter's scratch tables.
        db.setReconnectHook([](Database& again) { schema::createScratchTables(again); });
    } catch (const DbError& e) {
        if (error) *error = e.message();
        db.close();
        return false;
    }
    return true;
}
