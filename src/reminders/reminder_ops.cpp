#include "reminders/reminder_ops.h"

#include <QObject>

#include <cmath>

#include "core/birthday_rule.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/session.h"

namespace {

const QString kWalkIn = QStringLiteral("0000");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

} // namespace

Outcome<QList<Row>> birthdayMembers(Database& db, const QDate& today) {
    Params params;
    const QString condition = birthdayCondition(today, params);
    return readList(db, "select * from fy_khkhb where " + condition + " order by fykh ", params);
}

namespace {

// Below the threshold to the cent: a balance whose cents round below the threshold's, so one that
// drifted to 99.999999 is not below 100. Read through the index on balances.
PagedQuery belowThreshold(double threshold) {
    PagedQuery q;
    q.table = "fy_khkhb";
    q.where = "kxhje< :below and fykh<> :walk_in";
    q.params = {{":below", (double(std::llround(threshold * 100.0)) - 0.5) / 100.0}, {":walk_in", kWalkIn}};
    q.key = "fykh";
    return q;
}

} // namespace

PagedQuery lowBalanceMembers(double threshold) {
    return belowThreshold(threshold);
}

PagedQuery dueConsumptionReminders(const QDate& today) {
    // Found through the index on the reminder date; the few due are ordered by card.
    PagedQuery q;
    q.table = "fy_xhmxb";
    q.where = "tsrq<= :tsrq and sftsjl= :sftsjl and sfcl= :sfcl";
    q.params = {{":tsrq", today}, {":sftsjl", kYes}, {":sfcl", kNo}};
    q.order = QStringList{"fykh", "iid"};
    return q;
}

Outcome<QList<Row>> dueEvents(Database& db, const QDate& today) {
    return readList(db, "select * from fy_fydqtsxmb where dqrq<= :dqrq  and sfcl= :sfcl order by fykh, iid",
                    {{":dqrq", today}, {":sfcl", kNo}});
}

Outcome<bool> remindersDue(Database& db, const Session& session, const QDate& today) {
    const Outcome<QList<Row>> birthdays = birthdayMembers(db, today);
    if (!birthdays) return birthdays.refusal();
    if (!birthdays->isEmpty()) return true;
    // Whether any balance is low, from the index on balances: no list is loaded only to learn
    // whether it is empty.
    const PagedQuery low = belowThreshold(session.lowBalanceThreshold);
    try {
        return db.exists("select 1 from " + low.table + " where " + low.where + " limit 1", low.params);
    } catch (const DbError& e) {
        return Outcome<bool>::refuse(e.message(), {}, QObject::tr("错误"));
    }
}

Outcome<> acknowledgeReminders(Database& db, ReminderKind kind, const QList<qlonglong>& iids) {
    const QString sql = kind == ReminderKind::Event ? "update fy_fydqtsxmb set sfcl= :sfcl where iid= :iid "
                                                    : "update fy_xhmxb set sfcl= :sfcl where iid= :iid ";
    return writeAll<Done>(db, [&]() -> Outcome<> {
        for (qlonglong iid : iids)
            db.exec(sql, {{":sfcl", kYes}, {":iid", iid}});
        return Done{};
    });
}

QList<GridColumn> birthdayColumns() {
    return {{"fykh", QObject::tr("会员卡号")}, {"fyxm", QObject::tr("会员姓名")},
            {"csrq", QObject::tr("生日")},     {"fydj", QObject::tr("会员等级")},
            {"yhfs", QObject::tr("优惠方式")}, {"drq", QObject::tr("登记日期")}};
}

QList<GridColumn> lowBalanceColumns() {
    return {{"fykh", QObject::tr("会员卡号")}, {"fyxm", QObject::tr("会员姓名")},
            {"fydj", QObject::tr("会员等级")}, {"yhfs", QObject::tr("优惠方式")},
            {"kxhje", QObject::tr("余额")},    {"drq", QObject::tr("登记日期")}};
}

QList<GridColumn> consumptionReminderColumns() {
    return {{"fykh", QObject::tr("会员卡号")}, {"fyxm", QObject::tr("会员姓名")},
            {"spmc", QObject::tr("商品名称")}, {"drq", QObject::tr("消费日期")},
            {"tsrq", QObject::tr("提醒日期")}, {"ygxm", QObject::tr("服务员工")}};
}

QList<GridColumn> eventReminderColumns() {
    return {{"fykh", QObject::tr("会员卡号")},
            {"fyxm", QObject::tr("会员姓名")},
            {"sjmc", QObject::tr("事件名称")},
            {"dqrq", QObject::tr("到期日期")},
            {"bzsm", QObject::tr("备注")}};
}
