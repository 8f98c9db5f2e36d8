/*
 * Writes, reads and empties the log-in log table. A query checks that both typed dates are present
 * and parse before it reads an inclusive range. Clearing deletes every row through writeAll and
 * then runs the same query again, so the caller gets the refreshed listing.
 */
#include "operators/log_ops.h"

#include "core/date_text.h"
#include "core/grants.h"
#include "operators/ops_common.h"
#include "platform/clock.h"

#include <QDate>

using operators::tr;

void writeLoginLog(Database& db, const Clock& clock, const QString& code) {
    // No log-out is ever recorded, so both times carry the log-in time.
    const QString time = tr("登录时间：") + clock.now().time().toString("HH:mm:ss");
    db.exec("insert into yhczrz(yhmc,sbsj,xbsj,drq) values(:yhmc,:sbsj,:xbsj,:drq)",
            {{":yhmc", code}, {":sbsj", time}, {":xbsj", time}, {":drq", clock.today()}});
}

namespace {

// Parses the typed text into *out. An unparsable date yields a refusal that quotes the trimmed
// text, with no field and no caption.
std::optional<Refusal> readDate(const QString& text, QDate* out) {
    *out = parseTypedDate(text);
    if (!out->isValid()) return Refusal{tr("“%1”不是有效的日期！").arg(text.trimmed()), {}, {}};
    return std::nullopt;
}

} // namespace

Outcome<LoginLogList> queryLoginLog(Services& s, const QString& from, const QString& to) {
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return Outcome<LoginLogList>::refuse(tr("日期不能为空！"));
    QDate first, last;
    // The dates are checked in order, so a bad "from" is reported before "to" is looked at.
    if (auto r = readDate(from, &first)) return *r;
    if (auto r = readDate(to, &last)) return *r;
    try {
        LoginLogList list;
        // Both bounds are inclusive. A range from one day to the same day lists that day's rows,
        // sorted by yhid.
        list.rows = s.db.rows("select * from yhczrz where drq>= :rq0 and drq<= :rq1 order by yhid",
                              {{":rq0", first}, {":rq1", last}});
        if (list.rows.isEmpty()) list.message = tr("没有查询到您需要的数据！");
        return list;
    } catch (const DbError& e) {
        return Outcome<LoginLogList>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<LoginLogList> clearLoginLog(Services& s, const QString& from, const QString& to) {
    // Without the log window's grant nothing is deleted.
    if (auto refused = refusalWithoutGrant(s.session, "s_czyrzcx")) return *refused;
    auto cleared = operators::writeAll<Done>(s.db, [&]() -> Outcome<Done> {
        s.db.exec("delete from yhczrz ");
        return Done{};
    });
    // A failed delete returns its refusal without querying. After a successful delete, a bad date
    // still makes the listing refuse.
    if (!cleared) return cleared.refusal();
    return queryLoginLog(s, from, to);
}
