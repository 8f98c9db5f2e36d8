#include "platform/store_file_check.h"

#include "platform/database.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <sqlite3.h>

bool storeFileReplaced(Database& db) {
    if (!db.isOpen() || db.dialect().kind() != Dialect::Sqlite) return false;
    const QVariant handle = db.handle().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (connection == nullptr) return false;
    // SQLite compares the open file with the one now found at its path (device and inode).
    int moved = 0;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved != 0;
}

QString storeReplacedMessage() {
    return QCoreApplication::translate("Store", "数据文件已被恢复或替换，请重新启动程序。");
}
