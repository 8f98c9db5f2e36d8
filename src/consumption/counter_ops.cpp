/*
 * Implements the reads behind the counter window, each turning a database error into a refusal
 * captioned as an error, so callers get one Outcome instead of an exception. checkCardServable and
 * remainingUses answer before a card is served. The history, totals and column functions feed the
 * window's grids. clearItemList empties the shared item list fy_xhmxlsb before a new operation
 * starts.
 */
#include "consumption/counter_ops.h"

#include <QCoreApplication>

#include "core/money.h"
#include "core/operation.h"
#include "platform/clock.h"
#include "platform/texts.h"

namespace {

// Keeps SQL NULL apart from zero: a sum over no rows or a factor with no value comes back empty
// instead of 0.
std::optional<double> optionalNumber(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

} // namespace

Outcome<Done> checkCardServable(Services& services, const QString& fykh) {
    try {
        const QVariant lost =
            services.db.scalar("select gsbz from fy_gsb where fykh= :fykh ", {{":fykh", fykh}});
        // A card with no fy_gsb row reads as a null value, which is not the lost mark, so it
        // passes.
        if (lost.toString() == QStringLiteral("是"))
            return Outcome<Done>::refuse(tr("此会员已挂失,不能消费！"));
        const QVariant validity =
            services.db.scalar("select yxrq from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}});
        // A missing card row or unreadable date gives an invalid QDate, and then the validity
        // check is skipped.
        const QDate until = dbDate(validity);
        if (until.isValid() && services.clock.today() > until)
            return Outcome<Done>::refuse(tr("此会员已过有效日期,不能消费！"));
    } catch (const DbError& e) {
        return Outcome<Done>::refuse(e.message(), {}, tr("错误"));
    }
    return Done{};
}

Outcome<QList<Row>> openAppointments(Database& db, const QString& fykh) {
    return readList(db, "select * from x_yyb where khkh= :khkh and sfjs= :sfjs order by yysj, iid ",
                    {{":khkh", fykh}, {":sfjs", QStringLiteral("否")}});
}

PagedQuery consumptionHistory(const QString& fykh) {
    // Newest first along the card's index, a page at a time: the walk-in card 0000 carries every
    // walk-in checkout ever.
    PagedQuery q;
    q.table = "fy_xhhzb";
    q.where = "fykh= :fykh";
    q.params = {{":fykh", fykh}};
    q.key = "iid";
    q.descending = true;
    q.index = "ix_xhhzb_fykh";
    return q;
}

Outcome<QList<Row>> consumptionLines(Database& db, const QString& pzhm) {
    return readList(db, "select * from fy_xhmxb where pzhm= :pzhm order by iid ", {{":pzhm", pzhm}});
}

Outcome<QList<Row>> exchangeHistory(Database& db, const QString& fykh) {
    return readList(db, "select * from fy_jfdhb where fykh= :fykh order by iid ", {{":fykh", fykh}});
}

Outcome<ConsumptionTotals> consumptionTotals(Database& db, const QString& fykh) {
    try {
        // An aggregate without group by returns one row even when the card has no consumptions,
        // with each sum null; the row check guards an empty result anyway.
        const auto row = db.row("select sum(ssje) as ssje,sum(xhcs) as xhcs,sum(sdjf) as sdjf from fy_xhhzb "
                                "where fykh= :fykh ",
                                {{":fykh", fykh}});
        ConsumptionTotals t;
        if (row) {
            t.amount = optionalNumber(row->value("ssje"));
            t.uses = optionalNumber(row->value("xhcs"));
            t.points = optionalNumber(row->value("sdjf"));
        }
        return t;
    } catch (const DbError& e) {
        return Outcome<ConsumptionTotals>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<LevelFactors> levelFactors(Database& db, const QString& level) {
    try {
        LevelFactors f;
        if (const auto row =
                db.row("select cpzk,fwzk from fy_zzszb where jbmc= :jbmc ", {{":jbmc", level}})) {
            f.product = optionalNumber(row->value("cpzk"));
            f.service = optionalNumber(row->value("fwzk"));
        }
        return f;
    } catch (const DbError& e) {
        return Outcome<LevelFactors>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<double> remainingUses(Database& db, const QString& fykh) {
    try {
        return db
            .scalar("select sum(kycs) as expr1001 from fy_csxhxmb_bak where fykh= :fykh ", {{":fykh", fykh}})
            .toDouble();
    } catch (const DbError& e) {
        return Outcome<double>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<Done> clearItemList(Database& db) {
    // Starting the list again: a list lost with a connection needs no further word.
    db.acknowledgeScratchLoss();
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        // Deletes every row of the list, not only this card's.
        db.exec("delete from fy_xhmxlsb ");
        return Done{};
    });
}

QList<GridColumn> historyColumns() {
    return {{"sj", tr("消费时间")},   {"ssje", tr("消费金额")}, {"xhcs", tr("消费次数")},
            {"sdjf", tr("所得积分")}, {"fkfs", tr("付款方式")}, {"bzsm", tr("备注说明")}};
}

QList<GridColumn> historyLineColumns() {
    return {{"spmc", tr("商品名称")},
            {"spbh", tr("商品编码")},
            {"dj", tr("单价")},
            {"sl", tr("数量")},
            {"hjje", tr("金额")}};
}

QList<GridColumn> exchangeColumns() {
    return {{"drq", tr("兑换日期")},  {"spbh", tr("商品编码")}, {"spmc", tr("商品名称")},
            {"dhsl", tr("兑换数量")}, {"dhjf", tr("兑换分数")}, {"xjf", tr("剩余积分")}};
}

QList<GridColumn> appointmentColumns() {
    return {{"khkh", tr("会员卡号")},
            {"khmc", tr("姓名")},
            {"tell", tr("电话")},
            {"yysj", tr("预约时间")},
            {"sfjs", tr("结束否")}};
}

bool isReversalRow(const Row& summary) {
    // Example: ysje of -30 marks a reversal; 0 or any positive amount does not.
    return moneyLess(summary.value("ysje").toDouble(), 0);
}

Outcome<std::optional<double>> cardBalance(Database& db, const QString& fykh) {
    try {
        const auto row = db.row("select kxhje from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}});
        // No row means the card is not on file, kept apart from a zero balance.
        if (!row) return std::optional<double>();
        return std::optional<double>(row->value("kxhje").toDouble());
    } catch (const DbError& e) {
        return Outcome<std::optional<double>>::refuse(e.message(), {}, tr("错误"));
    }
}
