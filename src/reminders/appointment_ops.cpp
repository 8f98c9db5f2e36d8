/*
 * Turns the appointment form into SQL on table x_yyb and back. checkAppointment() refuses bad
 * input with the name of the field to focus, before addAppointment() or changeAppointment() start
 * a write. Both of those bind the same parameters from appointmentParams(). listAppointments()
 * builds a filter and an order for paged listing, and appointmentFromRow() turns a listed row back
 * into form values.
 */
#include "reminders/appointment_ops.h"

#include <QCoreApplication>

#include "core/date_text.h"
#include "core/operation.h"
#include "core/schema.h"
#include "core/serials.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/texts.h"

namespace {

// The state choice that means no filter on sfjs.
const QString kAll = QStringLiteral("所有");

Params appointmentParams(const Services& s, const Appointment& a) {
    const QDate day = parseTypedDate(a.date);
    // Milliseconds are dropped, so 14:30:05.250 is stored as 14:30:05; an invalid time falls back
    // to midnight.
    const QTime time =
        a.time.isValid() ? QTime(a.time.hour(), a.time.minute(), a.time.second()) : QTime(0, 0);
    // yysj and drq come from the same day. jsbh is always bound as an empty string, czy as the
    // session's operator code, and sfjs untrimmed.
    return {{":khkh", a.khkh.trimmed()},      {":khmc", a.khmc.trimmed()},
            {":tell", a.tell.trimmed()},      {":addr", a.addr.trimmed()},
            {":yysj", QDateTime(day, time)},  {":drq", day},
            {":jsbh", QString("")},           {":jsxm", a.jsxm.trimmed()},
            {":czy", s.session.operatorCode}, {":sfjs", a.sfjs}};
}

} // namespace

Outcome<PagedQuery> listAppointments(const AppointmentFilter& f) {
    using R = Outcome<PagedQuery>;
    // The card prefix filter is always present, even for an empty card, and backslash is the LIKE
    // escape character.
    QString sql = "khkh like :khkh escape '\\' ";
    Params params{{":khkh", likePrefix(f.card.trimmed())}};
    if (!f.name.trimmed().isEmpty()) {
        sql += " and khmc like :khmc escape '\\' ";
        params.insert(":khmc", likePrefix(f.name.trimmed()));
    }
    if (!f.from.trimmed().isEmpty()) {
        const QDate from = parseTypedDate(f.from);
        // An unparsable bound refuses the whole listing with the field name "from" or "to"; both
        // bounds are inclusive on drq.
        if (!from.isValid()) return R::refuse(tr("预约日期不是有效的日期：") + f.from.trimmed(), "from");
        sql += " and drq>= :rq0 ";
        params.insert(":rq0", from);
    }
    if (!f.to.trimmed().isEmpty()) {
        const QDate to = parseTypedDate(f.to);
        if (!to.isValid()) return R::refuse(tr("预约日期不是有效的日期：") + f.to.trimmed(), "to");
        sql += " and drq<= :rq1 ";
        params.insert(":rq1", to);
    }
    if (!f.state.isEmpty() && f.state != kAll) {
        sql += " and sfjs= :sfjs ";
        params.insert(":sfjs", f.state);
    }
    PagedQuery q;
    q.table = "x_yyb";
    q.where = sql;
    q.params = params;
    // Putting iid after yysj keeps appointments at the same moment in a fixed order across pages.
    q.order = QStringList{"yysj", "iid"};
    return q;
}

Outcome<> checkAppointment(const Appointment& a) {
    using R = Outcome<>;
    // Checks run in this order and the first failure wins, so an empty date is reported before an
    // empty card.
    if (a.date.trimmed().isEmpty()) return R::refuse(tr("预约时间不能为空！"), "date");
    if (a.khkh.trimmed().isEmpty()) return R::refuse(tr("会员卡号不能为空！"), "khkh");
    if (a.sfjs.isEmpty()) return R::refuse(tr("是否结束不能为空！"), "sfjs");
    if (!parseTypedDate(a.date).isValid())
        return R::refuse(tr("预约时间不是有效的日期：") + a.date.trimmed(), "date");
    if (!a.time.isValid()) return R::refuse(tr("预约时间不是有效的时间！"), "time");
    if (a.sfjs != QStringLiteral("是") && a.sfjs != QStringLiteral("否"))
        return R::refuse(tr("是否结束只能是“是”或“否”！"), "sfjs");
    const struct {
        const char* column;
        const char* caption;
        QString value;
    } texts[] = {{"khkh", "会员卡号", a.khkh.trimmed()},
                 {"khmc", "会员名称", a.khmc.trimmed()},
                 {"jsxm", "服务员工", a.jsxm.trimmed()}};
    for (const auto& t : texts) {
        // Length is counted in QString units against the column width. With a width of 20, a
        // 21-character name is refused as "会员名称不能超过20个字！" with field "khmc"; a width of zero or
        // less skips the check.
        const int width = schema::columnWidth("x_yyb", QString::fromLatin1(t.column));
        if (width > 0 && t.value.size() > width)
            return R::refuse(tr(t.caption) + tr("不能超过%1个字！").arg(width),
                             QString::fromLatin1(t.column));
    }
    return Done{};
}

Outcome<QString> addAppointment(Services& s, const Appointment& a) {
    if (const Outcome<> checked = checkAppointment(a); !checked) return checked.refusal();
    return writeAll<QString>(s.db, [&]() -> Outcome<QString> {
        // The number is drawn inside the same writeAll call as the insert, from the operator's
        // number and today's date.
        const QString djh =
            nextSerial(s.db, SerialKind::Appointment, s.session.operatorNumber, s.clock.today());
        Params params = appointmentParams(s, a);
        params.insert(":djh", djh);
        s.db.exec("insert into x_yyb(khkh,khmc,tell,addr,yysj,drq,jsbh,jsxm,czy,sfjs,djh) "
                  "values(:khkh,:khmc,:tell,:addr,:yysj,:drq,:jsbh,:jsxm,:czy,:sfjs,:djh)",
                  params);
        return djh;
    });
}

Outcome<> changeAppointment(Services& s, qlonglong iid, const Appointment& a) {
    if (const Outcome<> checked = checkAppointment(a); !checked) return checked;
    return writeAll<Done>(s.db, [&]() -> Outcome<> {
        Params params = appointmentParams(s, a);
        params.insert(":iid", iid);
        const int changed =
            s.db.execAffected("update x_yyb set khkh= :khkh,khmc= :khmc,tell= :tell,addr= :addr,"
                              "yysj= :yysj,drq= :drq,jsbh= :jsbh,jsxm= :jsxm,czy= :czy,sfjs= :sfjs "
                              "where iid= :iid ",
                              params);
        // No row matched the iid; this refusal gives no field name.
        if (changed == 0) return Outcome<>::refuse(tr("此预约记录已不存在，请重新查询！"));
        return Done{};
    });
}

Outcome<> deleteAppointment(Database& db, qlonglong iid) {
    return writeAll<Done>(db, [&]() -> Outcome<> {
        // A missing iid deletes nothing and is still reported as done.
        db.exec("delete from x_yyb where iid= :iid ", {{":iid", iid}});
        return Done{};
    });
}

Appointment appointmentFromRow(const Row& r) {
    Appointment a;
    a.khkh = r.value("khkh").toString();
    a.khmc = r.value("khmc").toString();
    a.tell = r.value("tell").toString();
    a.addr = r.value("addr").toString();
    const QDate day = dbDate(r.value("drq"));
    // An invalid stored date gives empty text, which checkAppointment refuses if the form is saved
    // unchanged; a missing time gives midnight.
    a.date = day.isValid() ? day.toString("yyyy-MM-dd") : QString();
    const QDateTime at = dbDateTime(r.value("yysj"));
    a.time = at.isValid() ? at.time() : QTime(0, 0);
    a.jsxm = r.value("jsxm").toString();
    a.sfjs = r.value("sfjs").toString();
    return a;
}

QList<GridColumn> appointmentListColumns() {
    return {{"khkh", tr("会员卡号")}, {"khmc", tr("会员姓名")}, {"tell", tr("会员电话")},
            {"addr", tr("会员地址")}, {"yysj", tr("预约时间")}, {"jsxm", tr("服务员工")},
            {"sfjs", tr("是否结束")}, {"czy", tr("操作员")}};
}
