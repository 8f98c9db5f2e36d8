/*
 * Validates and writes a member's dated events in fy_fydqtsxmb, reads them back in iid order, and
 * reads the shared list of event names in fy_tsb. saveMemberEvent checks card, date and name
 * first. Inside one writeAll call it then updates the row with the same name and card, or inserts
 * one, and adds the name to fy_tsb when it is missing. memberEventRows and eventNames return read
 * failures as refusals, while memberEvents lets the database error reach its caller.
 */
#include "members/member_event_ops.h"

#include <QCoreApplication>
#include <QDate>

#include "core/date_text.h"
#include "core/operation.h"
#include "platform/database.h"
#include "platform/pinyin.h"
#include "platform/texts.h"

namespace {

// Written into sfcl for a new event and for one whose due date changes; an unchanged date leaves
// sfcl as stored, so editing only the remark keeps an acknowledgement.
const QString kNotAcknowledged = QStringLiteral("否");

} // namespace

Outcome<EventSaved> saveMemberEvent(Services& services, const MemberEvent& e) {
    using R = Outcome<EventSaved>;
    // The checks run in this order, so with card and date both empty the refusal names fykh.
    if (e.fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"), "fykh");
    if (e.dqrq.trimmed().isEmpty()) return R::refuse(tr("到期时间不能为空"), "dqrq");
    // An event without a name could never be told apart from the next one and would put an
    // empty line into the list of names.
    if (e.sjmc.trimmed().isEmpty()) return R::refuse(tr("事件名称不能为空！"), "sjmc");
    // Parsed only after the blank check, so an empty entry gets the empty-date message and text
    // that is not a date gets the invalid-date message with the typed text appended.
    const QDate due = parseTypedDate(e.dqrq);
    if (!due.isValid()) return R::refuse(tr("到期时间不是有效的日期：") + e.dqrq, "dqrq");
    // The trimmed name is what is matched, stored and added to fy_tsb, so " 体检 " and "体检" count as
    // one event.
    const QString name = e.sjmc.trimmed();
    Database& db = services.db;
    return writeAll<EventSaved>(db, [&]() -> R {
        EventSaved saved = EventSaved::Added;
        const std::optional<Row> existing =
            db.row("select iid,dqrq from fy_fydqtsxmb where sjmc= :sjmc and fykh= :fykh ",
                   {{":sjmc", name}, {":fykh", e.fykh}});
        // Matching is by trimmed name and card, so saving again under the same name changes that
        // row instead of adding a second one.
        if (existing) {
            // An event moved to another day is due again, so it is no longer acknowledged.
            const bool moved = dbDate(existing->value("dqrq")) != due;
            db.exec(moved ? "update fy_fydqtsxmb set dqrq= :dqrq,bzsm= :bzsm,sfcl= :sfcl where iid= :iid "
                          : "update fy_fydqtsxmb set dqrq= :dqrq,bzsm= :bzsm where iid= :iid ",
                    moved ? Params{{":dqrq", due},
                                   {":bzsm", e.bzsm},
                                   {":sfcl", kNotAcknowledged},
                                   {":iid", existing->value("iid")}}
                          : Params{{":dqrq", due}, {":bzsm", e.bzsm}, {":iid", existing->value("iid")}});
            saved = EventSaved::Changed;
        } else {
            // pyzjh gets the pinyin initials only on insert; an update keeps the row's name and so
            // its initials.
            db.exec("insert into fy_fydqtsxmb(fykh,fyxm,sjmc,pyzjh,dqrq,bzsm,sfcl ) "
                    "values(:fykh,:fyxm,:sjmc,:pyzjh,:dqrq,:bzsm,:sfcl )",
                    {{":fykh", e.fykh},
                     {":fyxm", e.fyxm},
                     {":sjmc", name},
                     {":pyzjh", pinyinInitials(name)},
                     {":dqrq", due},
                     {":bzsm", e.bzsm},
                     {":sfcl", kNotAcknowledged}});
        }
        // Checked after either branch, so a name saved once is offered by eventNames from then on,
        // and a name already listed is not inserted again.
        if (db.scalar("select count(*) as expr1001 from fy_tsb where sjmc= :sjmc ", {{":sjmc", name}})
                .toInt() == 0)
            db.exec("insert into fy_tsb(sjmc) values(:sjmc)", {{":sjmc", name}});
        return saved;
    });
}

Outcome<QList<Row>> memberEventRows(Database& db, const QString& fykh) {
    return readList(db, "select * from fy_fydqtsxmb where fykh= :fykh  order by iid ", {{":fykh", fykh}});
}

Outcome<QStringList> eventNames(Database& db) {
    const Outcome<QList<Row>> rows = readList(db, "select * from fy_tsb  order by iid  ");
    if (!rows) return rows.refusal();
    QStringList out;
    for (const Row& r : rows.value())
        out << r.value("sjmc").toString();
    return out;
}

// Same query as memberEventRows but without the Outcome wrapper, so a failed read reaches the
// caller as an exception, not as a refusal.
QList<Row> memberEvents(Database& db, const QString& fykh) {
    return db.rows("select * from fy_fydqtsxmb where fykh= :fykh  order by iid ", {{":fykh", fykh}});
}

// Deletes by iid alone; dbErrorMessage is passed to writeAll to word a database failure.
Outcome<> deleteMemberEvent(Database& db, qlonglong iid) {
    return writeAll<Done>(
        db,
        [&]() -> Outcome<Done> {
            db.exec("delete from fy_fydqtsxmb where iid= :iid ", {{":iid", iid}});
            return Done{};
        },
        dbErrorMessage);
}
