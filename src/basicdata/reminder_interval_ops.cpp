/*
 * Reads and writes the fy_spxhhtsb reminder intervals and derives the reminder date that a
 * consumption line records. Each write first checks the s_spsz grant. Add and change also validate
 * the days text, refusing it with a message tied to the tsjg field. Each write then runs its
 * single statement through writeAll.
 */
#include "basicdata/reminder_interval_ops.h"

#include "basicdata/goods_ops.h"
#include "core/grants.h"

#include <cmath>

using namespace basicdata;

namespace {

// Offset used by reminderDateFor when the goods have no interval row.
constexpr int kNoReminderDays = 720;

// The interval is a number of whole days.
std::optional<Refusal> readDays(const QString& text, const QString& caption, double* days) {
    if (auto bad = readNumber(text, caption, "tsjg", days)) return bad;
    // A fractional value such as 2.5 is refused; 3 passes.
    if (*days != std::floor(*days)) return Refusal{caption + tr("必须是整数！"), "tsjg", {}};
    return std::nullopt;
}

} // namespace

Outcome<QList<Row>> reminderRows(Database& db) {
    return readList(db, "select * from fy_spxhhtsb order by iid ");
}

Outcome<QList<Row>> goodsWithoutReminder(Database& db, const QString& category) {
    // An empty category or the all-categories text skips the sslb filter. The subquery drops every
    // goods name already present in the reminder table.
    if (category.isEmpty() || category == allCategoriesText())
        return readList(
            db, "select * from fy_spmcszb where spmc not in ( select spmc from fy_spxhhtsb) order by iid");
    return readList(
        db,
        "select * from fy_spmcszb where sslb= :sslb and spmc not in ( select spmc from fy_spxhhtsb) "
        "order by iid",
        {{":sslb", category}});
}

Outcome<Done> addReminder(Services& services, const QString& spmc, const QString& tsjg) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    // The blank check comes before number parsing so that an empty field gets its own message.
    if (blank(tsjg)) return Outcome<Done>::refuse(tr("间隔天数据不能为空！"), "tsjg");
    double days = 0;
    if (auto bad = readDays(tsjg, tr("提示天数间隔"), &days)) return *bad;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("insert into fy_spxhhtsb(spmc,tsjg) values(:spmc,:tsjg)", {{":spmc", spmc}, {":tsjg", days}});
        return Done{};
    });
}

Outcome<Done> changeReminder(Services& services, const QVariant& iid, const QString& tsjg) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    if (blank(tsjg)) return Outcome<Done>::refuse(tr("提醒间隔不能为空！"), "tsjg");
    double days = 0;
    if (auto bad = readDays(tsjg, tr("提醒间隔"), &days)) return *bad;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("update fy_spxhhtsb set tsjg= :tsjg where iid= :iid ", {{":tsjg", days}, {":iid", iid}});
        return Done{};
    });
}

Outcome<Done> deleteReminder(Services& services, const QString& spmc) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_spxhhtsb where spmc= :spmc ", {{":spmc", spmc}});
        return Done{};
    });
}

ReminderDate reminderDateFor(Database& db, const QString& spmc, const QDate& today) {
    const auto row = db.row("select * from fy_spxhhtsb where spmc= :spmc ", {{":spmc", spmc}});
    // The stored interval is read as a double and truncated to whole days. For example, tsjg 30
    // gives today plus 30 days and the flag "是".
    if (row)
        return {today.addDays(qint64(row->value("tsjg").toDouble())), true, QStringLiteral("是"),
                QStringLiteral("否")};
    return {today.addDays(kNoReminderDays), false, QStringLiteral("否"), QStringLiteral("否")};
}
