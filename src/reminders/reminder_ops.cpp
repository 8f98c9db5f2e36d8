#include "reminders/reminder_ops.h"

#include <QObject>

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

Outcome<QList<Row>> lowBalanceMembers(Database& db, double threshold) {
    // The statement reads every balance within a cent of the threshold too; the comparison to the
    // cent decides, so a balance that drifted to 99.999999 is not below 100.
    const Outcome<QList<Row>> near =
        readList(db, "select * from fy_khkhb where  kxhje< :kxhje and fykh<> :fykh order by fykh ",
                 {{":kxhje", threshold + 0.01}, {":fykh", kWalkIn}});
    if (!near) return near;
    QList<Row> below;
    for (const Row& r : near.value())
        if (moneyLess(r.value("kxhje").toDouble(), threshold)) below << r;
    return below;
}

Outcome<QList<Row>> dueConsumptionReminders(Database& db, const QDate& today) {
    return readList(db,
                    "select * from fy_xhmxb where tsrq<= :tsrq and sftsjl= :sftsjl and sfcl= :sfcl "
                    "order by fykh, iid",
                    {{":tsrq", today}, {":sftsjl", kYes}, {":sfcl", kNo}});
}

Outcome<QList<Row>> dueEvents(Database& db, const QDate& today) {
    return readList(db, "select * from fy_fydqtsxmb where dqrq<= :dqrq  and sfcl= :sfcl order by fykh, iid",
                    {{":dqrq", today}, {":sfcl", kNo}});
}

Outcome<bool> remindersDue(Database& db, const Session& session, const QDate& today) {
    const Outcome<QList<Row>> birthdays = birthdayMembers(db, today);
    if (!birthdays) return birthdays.refusal();
    if (!birthdays->isEmpty()) return true;
    const Outcome<QList<Row>> low = lowBalanceMembers(db, session.lowBalanceThreshold);
    if (!low) return low.refusal();
    return !low->isEmpty();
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
