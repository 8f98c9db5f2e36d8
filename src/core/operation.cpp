#include "core/operation.h"

QList<Row> readRows(Database& db, const QString& sql, const Params& params) {
    try {
        return db.rows(sql, params);
    } catch (const DbError&) {
        return {};
    }
}

QString likePrefix(const QString& typed) {
    QString escaped = typed;
    escaped.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return escaped + "%";
}
