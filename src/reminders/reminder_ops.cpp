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

PagedQuery birthdayMembers(const QDate& today) {
    // A day's birthdays are a few hundred even in a big shop: found through the index on
    // birthdays and ordered by card.
    PagedQuery q;
    q.table = "fy_khkhb";
    q.where = birthdayCondition(today, q.params);
    q.key = "fykh";
    return q;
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

// Whether the list holds any row, from the index of its conditions: no list is loaded only to
// learn whether it is empty.
bool anyRow(Database& db, const PagedQuery& q) {
    return db.exists("select 1 from " + q.table + " where " + q.where + " limit 1", q.params);
}

} // namespace

PagedQuery lowBalanceMembers(double threshold) {
    return belowThreshold(threshold);
}

// The due follow-ups and events are found through the index on their date and the few due are
// ordered by card. SQLite is told that index: a page continuing after a card would otherwise walk
// the index on card numbers from that card to the last one.
PagedQuery dueConsumptionReminders(const QDate& today) {
    PagedQuery q;
    q.table = "fy_xhmxb";
    q.where = "tsrq<= :tsrq and sftsjl= :sftsjl and sfcl= :sfcl";
    q.params = {{":tsrq", today}, {":sftsjl", kYes}, {":sfcl", kNo}};
    q.order = QStringList{"fykh", "iid"};
    q.index = "ix_xhmxb_tsrq";
    return q;
}

PagedQuery dueEvents(const QDate& today) {
    PagedQuery q;
    q.table = "fy_fydqtsxmb";
    q.where = "dqrq<= :dqrq and sfcl= :sfcl";
    q.params = {{":dqrq", today}, {":sfcl", kNo}};
    q.order = QStringList{"fykh", "iid"};
    q.index = "ix_fydqtsxmb_dqrq";
    return q;
}

PagedQuery dueReminders(ReminderKind kind, const QDate& today) {
    return kind == ReminderKind::Event ? dueEvents(today) : dueConsumptionReminders(today);
}

Outcome<bool> remindersDue(Database& db, const Session& session, const QDate& today) {
    try {
        return anyRow(db, birthdayMembers(today)) || anyRow(db, belowThreshold(session.lowBalanceThreshold));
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

Outcome<> acknowledgeAllDue(Database& db, ReminderKind kind, const QDate& today) {
    // By the list's own conditions rather than its rows: a reminder that came due after the list
    // was read (written meanwhile at another counter) is acknowledged with the rest, as the
    // question asks for all of them.
    const PagedQuery due = dueReminders(kind, today);
    Params params = due.params;
    params.insert(":acknowledged", kYes);
    return writeAll<Done>(db, [&]() -> Outcome<> {
        db.exec("update " + due.table + " set sfcl= :acknowledged where " + due.where, params);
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
