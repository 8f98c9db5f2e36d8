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

QString conflictRefusal() {
    return QObject::tr("其他收银台正在处理同一会员或商品的数据，本次操作未完成，请重试。");
}
