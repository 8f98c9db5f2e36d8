/*
 * Saves a dated event for a member card and keeps the shared list of event names. saveMemberEvent
 * checks the card number, due date and name, and parses the date. In one transaction it then
 * updates the card's existing event of that name, or inserts a new one with its pinyin initials.
 * It also adds the name to fy_tsb if absent. A DbError turns into a refusal. eventNames reads that
 * name list back in iid order.
 */
#include "cards/member_event_ops.h"

#include <QCoreApplication>
#include <QDate>

#include "core/date_text.h"
#include "platform/database.h"
#include "platform/pinyin.h"

namespace {

// These are free functions with no QObject, so a local tr translates under the MemberEvents
// context.
QString tr(const char* text) {
    return QCoreApplication::translate("MemberEvents", text);
}

} // namespace

Outcome<EventSaved> saveMemberEvent(Services& services, const MemberEvent& e) {
    using R = Outcome<EventSaved>;
    if (e.fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"), "fykh");
    if (e.dqrq.trimmed().isEmpty()) return R::refuse(tr("到期时间不能为空"), "dqrq");
    // An event without a name could never be told apart from the next one and would put an
    // empty line into the list of names.
    if (e.sjmc.trimmed().isEmpty()) return R::refuse(tr("事件名称不能为空！"), "sjmc");
    const QDate due = parseTypedDate(e.dqrq);
    // A date text that does not parse is refused, and the text is quoted back and the due-date
    // field named.
    if (!due.isValid()) return R::refuse(tr("到期时间不是有效的日期：") + e.dqrq, "dqrq");
    // The trimmed name is used for lookup, insert and the name list alike, so " a" and "a" are the
    // same event.
    const QString name = e.sjmc.trimmed();
    Database& db = services.db;
    try {
        Transaction tx(db);
        EventSaved saved = EventSaved::Added;
        // Card number plus name identify an event. Saving the same pair again changes only the due
        // date and note; name, member name and pinyin stay as first written.
        if (db.scalar("select count(*) as expr1001 from fy_fydqtsxmb where sjmc= :sjmc and fykh= :fykh ",
                      {{":sjmc", name}, {":fykh", e.fykh}})
                .toInt() > 0) {
            db.exec("update fy_fydqtsxmb set dqrq= :dqrq,bzsm= :bzsm where fykh= :fykh and sjmc= :sjmc ",
                    {{":dqrq", due}, {":bzsm", e.bzsm}, {":fykh", e.fykh}, {":sjmc", name}});
            saved = EventSaved::Changed;
        } else {
            db.exec("insert into fy_fydqtsxmb(fykh,fyxm,sjmc,pyzjh,dqrq,bzsm ) "
                    "values(:fykh,:fyxm,:sjmc,:pyzjh,:dqrq,:bzsm )",
                    {{":fykh", e.fykh},
                     {":fyxm", e.fyxm},
                     {":sjmc", name},
                     {":pyzjh", pinyinInitials(name)},
                     {":dqrq", due},
                     {":bzsm", e.bzsm}});
        }
        // The name list is shared by all cards, so a name already used by any card is not added
        // twice.
        if (db.scalar("select count(*) as expr1001 from fy_tsb where sjmc= :sjmc ", {{":sjmc", name}})
                .toInt() == 0)
            db.exec("insert into fy_tsb(sjmc) values(:sjmc)", {{":sjmc", name}});
        // Neither write counts until commit, and a throw from either statement skips this line.
        tx.commit();
        return saved;
    } catch (const DbError& err) {
        return R::refuse(err.message());
    }
}

QStringList eventNames(Database& db) {
    QStringList out;
    // Only sjmc is taken from each row; a null name comes back as an empty string.
    for (const Row& r : db.rows("select * from fy_tsb  order by iid  "))
        out << r.value("sjmc").toString();
    return out;
}
