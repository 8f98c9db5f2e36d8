/*
 * Recovery after a lost connection, and the refusal texts the transaction helpers return. readList
 * reads and, when the connection was lost, reconnects and reads once more. afterLostConnection
 * decides whether a write may run again, was stored, or cannot be told. Each refusal names the
 * server, and likePrefix escapes typed text for a backslash-escaped prefix match.
 */
#include "core/operation.h"

Outcome<QList<Row>> readList(Database& db, const QString& sql, const Params& params) {
    // The loop makes at most two passes, because the continue below needs attempt == 0.
    for (int attempt = 0;; ++attempt) {
        try {
            if (db.isLost() && !reconnectNow(db)) return Outcome<QList<Row>>(serverUnreachableRefusal(db));
            return db.rows(sql, params);
        } catch (const DbError& e) {
            // A read is safe to run again on a new connection.
            if (e.isLost() && attempt == 0 && !db.inTransaction() && reconnectNow(db)) continue;
            // A loss that cannot be recovered (second pass, inside a caller's transaction, or a
            // failed reconnect) is refused as unreachable rather than with the driver's text.
            if (e.isLost()) return Outcome<QList<Row>>(serverUnreachableRefusal(db));
            return Outcome<QList<Row>>::refuse(e.message(), {}, QObject::tr("错误"));
        }
    }
}

bool reconnectNow(Database& db) {
    return db.reconnect();
}

AfterLoss afterLostConnection(Database& db, const DbError& lost) {
    // The transaction this counter had open is gone with its session: one whose COMMIT was never
    // sent did not commit.
    const qint64 xid = db.transactionId();
    if (!db.reconnect()) return AfterLoss::Unreachable;
    if (!lost.isDuringCommit()) return AfterLoss::RunAgain;
    switch (db.landed(xid)) {
    case Database::Landed::Yes:
        return AfterLoss::Stored;
    case Database::Landed::No:
        return AfterLoss::RunAgain;
    case Database::Landed::Unknown:
        break;
    }
    return AfterLoss::Unknown;
}

Refusal serverUnreachableRefusal(const Database& db) {
    return Refusal{QObject::tr("无法连接数据库服务器 %1，本次操作没有保存。程序正在后台重新连接，"
                               "连接恢复后请重新操作。")
                       .arg(db.serverName()),
                   {},
                   QObject::tr("错误")};
}

Refusal commitUnknownRefusal(const Database& db) {
    return Refusal{QObject::tr("保存时与数据库服务器 %1 的连接中断，无法确定本次操作是否已经保存。"
                               "请先查询该会员的记录，再决定是否重新操作。")
                       .arg(db.serverName()),
                   {},
                   QObject::tr("错误")};
}

std::optional<Refusal> scratchListRefusal(Database& db) {
    if (!db.scratchLost()) return std::nullopt;
    db.acknowledgeScratchLoss();
    return Refusal{QObject::tr("与数据库服务器的连接中断过，未完成的单据（消费项目、兑换商品或计次项目）"
                               "已经丢失，没有结算。请重新录入。"),
                   {},
                   QObject::tr("提示")};
}

QString likePrefix(const QString& typed) {
    QString escaped = typed;
    // The backslash is escaped first, so the backslashes added for % and _ are not doubled again:
    // typed a_b becomes a\_b%.
    escaped.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return escaped + "%";
}

QString conflictRefusal() {
    return QObject::tr("其他收银台正在处理同一会员或商品的数据，本次操作未完成，请重试。");
}
