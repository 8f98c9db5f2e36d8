#include "core/operation.h"

Outcome<QList<Row>> readList(Database& db, const QString& sql, const Params& params) {
    try {
        return db.rows(sql, params);
    } catch (const DbError& e) {
        return Outcome<QList<Row>>::refuse(e.message(), {}, QObject::tr("错误"));
    }
}

QString likePrefix(const QString& typed) {
    QString escaped = typed;
    escaped.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return escaped + "%";
}
