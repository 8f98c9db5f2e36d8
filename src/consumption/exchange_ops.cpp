/*
 * Handles points exchange: a member picks gift goods into the pending list fy_jfdhlsb, paying in
 * points. Saving moves the card's picks into the exchange record fy_jfdhb, lowers stock and takes
 * the points from the card inside one writeAll call. Each pick is checked against the card's
 * points less every pending pick; saving checks the total again against points read under a lock.
 * Pending rows keep xjf as a difference from the card's points, and pendingExchanges and
 * saveExchanges add the current points back. undoExchange returns one saved record's stock and
 * points, then deletes it.
 */
#include "consumption/exchange_ops.h"

#include <QCoreApplication>
#include <QHash>
#include <optional>

#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/texts.h"

namespace {

QString notEnoughPoints() {
    return tr("该会员积分不够了，不能再对换产品！");
}

// A lost card is served for nothing. The walk-in card is served like any card: it has no points to
// spend, so it may take only goods that cost none.
std::optional<Refusal> cardRefusal(Database& db, const QString& fykh) {
    // An empty card number is refused before any query runs.
    if (fykh.isEmpty()) return Refusal{tr("会员卡号不能为空！"), {}, {}};
    if (db.scalar("select gsbz from fy_gsb where fykh= :fykh ", {{":fykh", fykh}}).toString() ==
        QStringLiteral("是"))
        return Refusal{tr("此会员已挂失,不能消费！"), {}, {}};
    return std::nullopt;
}

// Inside the transaction that spends or returns points the card stays locked to the commit, so a
// second counter waits instead of checking against points about to change.
std::optional<double> cardPoints(Database& db, const QString& fykh, bool lockCard = false) {
    // The lock clause comes from the database dialect, so it matches the server in use; without
    // lockCard no lock is asked for.
    const auto card = db.row(QStringLiteral("select fyjf from fy_khkhb where fykh= :fykh ") +
                                 (lockCard ? db.dialect().forUpdate() : QString()),
                             {{":fykh", fykh}});
    // No card row yields empty, which callers turn into the refusal for a card not on file.
    if (!card) return std::nullopt;
    return card->value("fyjf").toDouble();
}

double pendingPoints(Database& db, const QString& fykh) {
    // Sums the points of every pending pick for the card; with none the null sum reads as 0.
    return db.scalar("select sum(dhjf) as expr1000 from fy_jfdhlsb where fykh= :fykh ", {{":fykh", fykh}})
        .toDouble();
}

} // namespace

Outcome<QList<Row>> exchangeGoodsFound(Database& db, const QString& search) {
    // An empty search lists every gift goods row.
    if (search.isEmpty()) return readList(db, "select * from fy_dhspszb order by iid ");
    // spmc and pyzjh match the prefix pattern from likePrefix, read with the backslash escape
    // clause; spbh must equal the search exactly.
    const QString prefix = likePrefix(search);
    return readList(
        db,
        "select * from fy_dhspszb where spmc like :spmc escape '\\' or pyzjh like :pyzjh escape '\\' "
        "or spbh= :spbh order by iid ",
        {{":spmc", prefix}, {":pyzjh", prefix}, {":spbh", search}});
}

Outcome<QList<Row>> pendingExchanges(Database& db) {
    Outcome<QList<Row>> rows = readList(db, "select * from fy_jfdhlsb order by iid ");
    if (!rows) return rows;
    try {
        // Card points are read once per card and cached, so many rows for one card cost one
        // lookup.
        QHash<QString, std::optional<double>> points;
        for (Row& row : rows.value()) {
            const QString fykh = row.value("fykh").toString();
            if (!points.contains(fykh)) points.insert(fykh, cardPoints(db, fykh));
            // Rows of a card not on file keep their stored difference. Example: card points 100
            // and a stored xjf of -30 show 70.
            if (const auto p = points.value(fykh)) row["xjf"] = *p + row.value("xjf").toDouble();
        }
        return rows;
    } catch (const DbError& e) {
        return Outcome<QList<Row>>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<double> remainingPoints(Database& db, const QString& fykh) {
    try {
        const auto points = cardPoints(db, fykh);
        if (!points) return Outcome<double>::refuse(tr("没有此会员卡！"));
        // Example: 100 points with pending picks of 30 and 20 leaves 50.
        return *points - pendingPoints(db, fykh);
    } catch (const DbError& e) {
        return Outcome<double>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<Done> pickExchangeGoods(Services& services, const ExchangeMember& member, int goodsIid) {
    using R = Outcome<Done>;
    Database& db = services.db;
    const QDateTime now = services.clock.now();
    return editScratch<Done>(db, [&]() -> R {
        if (auto refusal = cardRefusal(db, member.fykh)) return *refusal;
        const auto goods =
            db.row("select spbh,spmc,dhjf from fy_dhspszb where iid= :iid ", {{":iid", goodsIid}});
        if (!goods) return R::refuse(tr("没有您需要查询的数据！"));
        const auto points = cardPoints(db, member.fykh);
        if (!points) return R::refuse(tr("没有此会员卡！"));
        const double cost = goods->value("dhjf").toDouble();
        // Example: 100 points, 40 already pending, goods costing 30 leave 30 and are accepted;
        // goods costing 70 would leave -10 and are refused.
        const double left = *points - pendingPoints(db, member.fykh) - cost;
        if (moneyLess(left, 0)) return R::refuse(notEnoughPoints());

        // A row's points left are the card's points after the latest pick of its goods: a second
        // pick of the same goods moves its row to what every pick so far takes. Kept as the
        // difference from the card's points, which saving adds back as they are then.
        const QString spmc = goods->value("spmc").toString();
        // Merges into the row of the same card and goods first, inserting only when no row was
        // updated. With the example above, the stored xjf is 30 - 100 = -70.
        const int merged =
            db.execAffected("update fy_jfdhlsb set dhsl=dhsl+ :dhsl,dhjf=dhjf+ :dhjf,xjf= :xjf "
                            "where fykh= :fykh and spmc= :spmc ",
                            {{":dhsl", 1.0},
                             {":dhjf", cost},
                             {":xjf", left - *points},
                             {":fykh", member.fykh},
                             {":spmc", spmc}});
        if (merged == 0)
            db.exec("insert into fy_jfdhlsb(fykh,fyxm,spmc,dhsl,dhjf,czy,drq,sj,xjf,spbh) "
                    "values(:fykh,:fyxm,:spmc,:dhsl,:dhjf,:czy,:drq,:sj,:xjf,:spbh)",
                    {{":fykh", member.fykh},
                     {":fyxm", member.fyxm},
                     {":spmc", spmc},
                     {":dhsl", 1.0},
                     {":dhjf", cost},
                     {":czy", services.session.operatorCode},
                     {":drq", now.date()},
                     {":sj", now},
                     {":xjf", left - *points},
                     {":spbh", goods->value("spbh")}});
        return Done{};
    });
}

Outcome<Done> dropPendingExchange(Database& db, int pendingIid) {
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_jfdhlsb where iid= :iid ", {{":iid", pendingIid}});
        return Done{};
    });
}

Outcome<Done> clearPendingExchanges(Database& db) {
    // Starting the list again: a list lost with a connection needs no further word.
    db.acknowledgeScratchLoss();
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_jfdhlsb ");
        return Done{};
    });
}

Outcome<int> saveExchanges(Services& services, const ExchangeMember& member) {
    // Without the s_fyxh grant nothing is read or written.
    if (auto refused = refusalWithoutGrant(services.session, "s_fyxh")) return *refused;
    using R = Outcome<int>;
    Database& db = services.db;
    const QDateTime now = services.clock.now();
    return writeAll<int>(db, [&]() -> R {
        // A pending list lost with its connection is refused rather than saved as nothing.
        if (const auto lost = scratchListRefusal(db)) return R(*lost);
        if (auto refusal = cardRefusal(db, member.fykh)) return *refusal;
        const QList<Row> pending = db.rows(
            "select iid,dhjf,xjf from fy_jfdhlsb where fykh= :fykh order by iid ", {{":fykh", member.fykh}});
        // No picks for this card: nothing is written and 0 is returned.
        if (pending.isEmpty()) return 0;
        // Read again here, where the points are taken: another counter may have spent some since
        // the picks were made.
        const auto points = cardPoints(db, member.fykh, true);
        if (!points) return R::refuse(tr("没有此会员卡！"));
        double left = *points;
        // Each row's xjf becomes the points read now plus its stored difference. Example: points
        // now 90 after 10 were spent elsewhere, stored -70, recorded 20.
        for (const Row& row : pending) {
            left -= row.value("dhjf").toDouble();
            db.exec("update fy_jfdhlsb set xjf= :xjf where iid= :iid ",
                    {{":xjf", *points + row.value("xjf").toDouble()}, {":iid", row.value("iid")}});
        }
        // Checked once on the total of all picks, against the points read under the lock.
        if (moneyLess(left, 0)) return R::refuse(notEnoughPoints());

        // drq and sj take the save time, not the pick time stored in the pending rows.
        db.exec("insert into fy_jfdhb(fykh,fyxm,spmc,dhsl,dhjf,czy,drq,sj,xjf,spbh) "
                "select fykh,fyxm,spmc,dhsl,dhjf,czy,:drq,:sj,xjf,spbh from fy_jfdhlsb where fykh= :fykh "
                "order by iid",
                {{":fykh", member.fykh}, {":drq", now.date()}, {":sj", now}});
        // Stock is not checked: a gift handed over is out of stock even when the count said none.
        db.exec(
            "update fy_dhspszb set kcsl=kcsl-(select sum(l.dhsl) from fy_jfdhlsb l where l.fykh= :fykh and "
            "l.spmc=fy_dhspszb.spmc) where spmc in (select spmc from fy_jfdhlsb where fykh= :fykh2)",
            {{":fykh", member.fykh}, {":fykh2", member.fykh}});
        // spent equals the sum of dhjf over the card's picks.
        const double spent = *points - left;
        db.exec("update fy_khkhb set fyjf=fyjf- :fyjf where fykh= :fykh ",
                {{":fyjf", spent}, {":fykh", member.fykh}});
        // Empties the whole pending list once the card's picks are recorded.
        db.exec("delete from fy_jfdhlsb ");
        return int(pending.size());
    });
}

Outcome<Done> undoExchange(Services& services, int recordIid) {
    if (auto refused = refusalWithoutGrant(services.session, "s_fyxh")) return *refused;
    using R = Outcome<Done>;
    Database& db = services.db;
    return writeAll<Done>(db, [&]() -> R {
        const auto record =
            db.row("select fykh,spmc,dhsl,dhjf from fy_jfdhb where iid= :iid ", {{":iid", recordIid}});
        if (!record) return R::refuse(tr("没有您需要查询的数据！"));
        const QString fykh = record->value("fykh").toString();
        if (auto refusal = cardRefusal(db, fykh)) return *refusal;
        const auto points = cardPoints(db, fykh, true);
        if (!points) return R::refuse(tr("没有此会员卡！"));
        const double credit = record->value("dhjf").toDouble();
        // Refused only when the card would still be below zero after the record's points come
        // back.
        if (moneyLess(*points + credit, 0)) return R::refuse(notEnoughPoints());

        // Stock goes back by the record's quantity, to every goods row with that name.
        db.exec("update fy_dhspszb set kcsl=kcsl+ :kcsl where spmc= :spmc ",
                {{":kcsl", record->value("dhsl").toDouble()}, {":spmc", record->value("spmc")}});
        db.exec("update fy_khkhb set fyjf=fyjf+ :fyjf where fykh= :fykh ",
                {{":fyjf", credit}, {":fykh", fykh}});
        // The record is deleted, not marked, so no exchange row of it remains.
        db.exec("delete from fy_jfdhb where iid= :iid ", {{":iid", recordIid}});
        return Done{};
    });
}

// Captions come from the Exchange translation context rather than tr.
QList<GridColumn> exchangeGoodsColumns() {
    return {{"spbh", QCoreApplication::translate("Exchange", "商品编码")},
            {"spmc", QCoreApplication::translate("Exchange", "商品名称")},
            {"kcsl", QCoreApplication::translate("Exchange", "库存数量")},
            {"dhjf", QCoreApplication::translate("Exchange", "兑换积分")}};
}

QList<GridColumn> pendingExchangeColumns() {
    return {{"spbh", QCoreApplication::translate("Exchange", "商品编码")},
            {"spmc", QCoreApplication::translate("Exchange", "商品名称")},
            {"dhsl", QCoreApplication::translate("Exchange", "兑换数量")},
            {"dhjf", QCoreApplication::translate("Exchange", "兑换积分")}};
}
