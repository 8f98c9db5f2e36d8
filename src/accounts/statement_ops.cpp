/*
 * Builds one card's account statement from the records of its number chain, all read inside one
 * snapshot. The records are deposits, consumptions, conversions, point exchanges, replacements and
 * a loss. They are put in time order and run through to give the balance, points and accumulated
 * consumption after each line. Each record becomes a Movement carrying its moves and a sort place.
 * Conversions, which know only their day, are placed by placeConversions after the checkout whose
 * accumulated consumption they match. Values the records cannot give become an opening line. An
 * optional period cuts the lines, and the totals from before its start are carried into one line.
 */
#include "accounts/statement_ops.h"

#include <QCoreApplication>
#include <algorithm>

#include "accounts/account_records.h"
#include "core/money.h"
#include "platform/database.h"
#include "platform/texts.h"

namespace {

// A movement before the running values are known, with its place among the records.
struct Movement {
    StatementLine line;
    int source = 0; // table order for moments that tie
    // iid is the record's id in its table. It breaks ties between records of the same table at the
    // same moment.
    qint64 iid = 0;
    double convertedAt = 0; // a conversion: the accumulated consumption it found
};

// Orders movements by moment, then by table (deposits 0, consumption 1, conversions 2, exchanges
// 3, replacements 4, loss 5), then by record id. So a deposit and a checkout in the same second
// list the deposit first.
bool before(const Movement& a, const Movement& b) {
    if (a.line.when != b.line.when) return a.line.when < b.line.when;
    if (a.source != b.source) return a.source < b.source;
    return a.iid < b.iid;
}

// Any other kind, such as an import, is shown exactly as stored.
QString depositKind(const QString& ckbz) {
    if (ckbz == QStringLiteral("办卡充值")) return tr("办卡");
    if (ckbz == QStringLiteral("储值卡充值")) return tr("充值");
    if (ckbz == QStringLiteral("计次充值")) return tr("计次续费");
    return ckbz;
}

// A checkout paid by 次数 is a count consumption. A negative count or amount marks a reversal.
QString consumptionKind(const Row& r) {
    if (r.value("fkfs").toString() == QStringLiteral("次数"))
        return r.value("xhcs").toDouble() < 0 ? tr("计次冲正") : tr("计次消费");
    return r.value("ssje").toDouble() < 0 ? tr("消费冲正") : tr("消费");
}

// Selects every record of the table, under any number in the chain, that belongs to the card bound
// as :owner_card.
QString recordsOf(Database& db, const QString& table, const QString& time, const QString& day) {
    return account_records::chainCte(true) +
           QString("select r.* from chain c join fy_khkhb k on k.fykh = c.owner join %1 r on r.fykh = c.num "
                   "where %2")
               .arg(table, account_records::belongsCondition(db.dialect(), time, day));
}

// A conversion records its day only: it is placed right after the checkout that reached its
// threshold (the one that left the accumulated consumption it records), else at the end of its day.
void placeConversions(QList<Movement>& moves, QList<Movement> conversions) {
    std::sort(moves.begin(), moves.end(), before);
    std::sort(conversions.begin(), conversions.end(), before);
    QList<Movement> out;
    double consumed = 0;
    // Emits, in order, the conversions of days before `day`, and adds their consumption change to
    // the running total.
    const auto flushBefore = [&](const QDate& day) {
        while (!conversions.isEmpty() && conversions.first().line.when.date() < day) {
            consumed += conversions.first().line.consumedMove;
            out << conversions.takeFirst();
        }
    };
    // After each movement, the loop looks among that day's conversions for one whose recorded
    // accumulated consumption equals the running total. For example, if checkouts bring the total
    // to 950 and then 1020, a conversion of that day recorded at 1020 goes right after the second
    // checkout.
    for (const Movement& m : moves) {
        flushBefore(m.line.when.date());
        out << m;
        consumed += m.line.consumedMove;
        for (int i = 0; i < conversions.size(); ++i) {
            // The conversions are sorted and the earlier days were flushed, so the first
            // conversion of another day ends the search.
            if (conversions.at(i).line.when.date() != m.line.when.date()) break;
            if (moneyEqual(conversions.at(i).convertedAt, consumed)) {
                Movement c = conversions.takeAt(i);
                // The matched conversion takes the checkout's moment. out is built in order, so no
                // second sort is needed.
                c.line.when = m.line.when;
                consumed += c.line.consumedMove;
                out << c;
                break;
            }
        }
    }
    // Unmatched conversions that are still left go last. Those of earlier days were already placed
    // before the next day's first movement.
    flushBefore(QDate(9999, 12, 31));
    moves = out;
}

} // namespace

// The card agrees when its stored balance, points and accumulated consumption each equal what the
// records give, up to moneyEqual.
bool AccountStatement::agrees() const {
    return moneyEqual(storedBalance, recordedBalance) && moneyEqual(storedPoints, recordedPoints) &&
           moneyEqual(storedConsumed, recordedConsumed);
}

// Returns empty when the card agrees. Otherwise it gives one part for each item that differs.
QString AccountStatement::mismatch() const {
    QStringList parts;
    const auto add = [&](const QString& what, double recorded, double stored) {
        if (!moneyEqual(recorded, stored))
            parts << tr("%1 记录所得%2，卡上为%3").arg(what, shortestText(recorded), shortestText(stored));
    };
    add(tr("余额"), recordedBalance, storedBalance);
    add(tr("积分"), recordedPoints, storedPoints);
    add(tr("累计消费"), recordedConsumed, storedConsumed);
    return parts.isEmpty() ? QString() : tr("账户余额与记录不符：") + parts.join(tr("；"));
}

Outcome<AccountStatement> accountStatement(Database& db, const QString& fykh, const StatementPeriod& period) {
    AccountStatement s;
    // The trimmed number is both the one looked up and the one shown on the statement.
    s.fykh = fykh.trimmed();
    QList<Movement> moves;
    QList<Movement> conversions;
    try {
        // Every query below sees the same state. The snapshot ends when the function returns or
        // throws.
        account_records::ReadSnapshot snapshot(db);
        const auto card = db.row("select * from fy_khkhb where fykh= :k", {{":k", s.fykh}});
        if (!card) return Outcome<AccountStatement>::refuse(tr("没有此会员卡！"));
        s.fyxm = card->value("fyxm").toString();
        s.storedBalance = card->value("kxhje").toDouble();
        s.storedPoints = card->value("fyjf").toDouble();
        s.storedConsumed = card->value("ljxhje").toDouble();
        // Binds the owner for each chain query below.
        const Params owner{{":owner_card", s.fykh}};

        bool issued = false;
        bool balanceRecorded = false;
        for (const Row& r : db.rows(recordsOf(db, "fy_czb", "jfsj", "jfrq"), owner)) {
            const QString ckbz = r.value("ckbz").toString();
            Movement m;
            m.source = 0;
            m.iid = r.value("iid").toLongLong();
            m.line.when = dbDateTime(r.value("jfsj"));
            // A record without a moment falls back to the start of its day.
            if (!m.line.when.isValid()) m.line.when = dbDate(r.value("jfrq")).startOfDay();
            m.line.kind = depositKind(ckbz);
            m.line.serial = r.value("jylsh").toString();
            m.line.czy = r.value("czy").toString();
            // A count renewal keeps balanceMove at 0, so the running balance does not move.
            if (ckbz != QStringLiteral("计次充值")) m.line.balanceMove = r.value("kxhje").toDouble();
            issued = issued || ckbz == QStringLiteral("办卡充值");
            // An issue deposit or an import deposit carries the card's starting balance, so the
            // balance needs no opening line.
            balanceRecorded =
                balanceRecorded || ckbz == QStringLiteral("办卡充值") || ckbz == QStringLiteral("导入");
            moves << m;
        }
        for (const Row& r : db.rows(recordsOf(db, "fy_xhhzb", "sj", "drq"), owner)) {
            Movement m;
            m.source = 1;
            m.iid = r.value("iid").toLongLong();
            m.line.when = dbDateTime(r.value("sj"));
            if (!m.line.when.isValid()) m.line.when = dbDate(r.value("drq")).startOfDay();
            m.line.kind = consumptionKind(r);
            m.line.serial = r.value("pzhm").toString();
            m.line.czy = r.value("czy").toString();
            // The part paid from the balance lowers it. A reversal, with a negative ckje, raises
            // it.
            m.line.balanceMove = -r.value("ckje").toDouble();
            m.line.pointsMove = r.value("sdjf").toDouble();
            m.line.consumedMove = r.value("ssje").toDouble();
            moves << m;
        }
        for (const Row& r : db.rows(recordsOf(db, "fy_zdzjeb", {}, "drq") + " order by r.drq", owner)) {
            Movement m;
            m.source = 2;
            // The conversion is placed at 23:59:59 of its day, so an unmatched one ends up last on
            // that day.
            m.line.when = dbDate(r.value("drq")).startOfDay().addSecs(24 * 3600 - 1);
            m.line.kind = tr("消费转现金");
            m.line.balanceMove = r.value("zhje").toDouble();
            // For example, ljxhje 1200 and yxje 200 give a consumption move of -1000 and a match
            // value of 1200.
            m.line.consumedMove = -(r.value("ljxhje").toDouble() - r.value("yxje").toDouble());
            m.convertedAt = r.value("ljxhje").toDouble();
            conversions << m;
        }
        for (const Row& r : db.rows(recordsOf(db, "fy_jfdhb", "sj", "drq"), owner)) {
            Movement m;
            m.source = 3;
            m.iid = r.value("iid").toLongLong();
            m.line.when = dbDateTime(r.value("sj"));
            if (!m.line.when.isValid()) m.line.when = dbDate(r.value("drq")).startOfDay();
            m.line.kind = tr("积分兑换");
            m.line.serial = r.value("spmc").toString();
            m.line.czy = r.value("czy").toString();
            m.line.pointsMove = -r.value("dhjf").toDouble();
            moves << m;
        }
        // Each earlier number in the chain becomes a replacement line on its replacement day. The
        // old number is shown as its serial.
        for (const Row& r : db.rows(account_records::chainCte(true) +
                                        "select h.fykh, h.hkrq from chain c join fy_hkb h on h.fykh = c.num "
                                        "where c.depth > 0",
                                    owner)) {
            Movement m;
            m.source = 4;
            // The moment is 23:59:58, just before a same-day conversion placed at day's end.
            m.line.when = dbDate(r.value("hkrq")).startOfDay().addSecs(24 * 3600 - 2);
            m.line.kind = tr("补卡");
            m.line.serial = r.value("fykh").toString();
            moves << m;
        }
        // A loss is shown only when the card's current number is flagged as lost.
        if (const auto lost = db.row("select gsrq from fy_gsb where fykh= :k and gsbz= :lost",
                                     {{":k", s.fykh}, {":lost", QStringLiteral("是")}})) {
            Movement m;
            m.source = 5;
            m.line.when = dbDate(lost->value("gsrq")).startOfDay();
            m.line.kind = tr("挂失");
            moves << m;
        }
        // In the order they happened; conversions after the checkout that made them.
        placeConversions(moves, conversions);

        // These sums run over every movement, whatever the period, because the opening line and
        // the check against the card need the full totals.
        double balance = 0, points = 0, consumed = 0;
        for (const Movement& m : moves) {
            balance += m.line.balanceMove;
            points += m.line.pointsMove;
            consumed += m.line.consumedMove;
        }
        // What the records cannot tell comes first, as an opening row, never as invented movements.
        StatementLine opening;
        opening.kind = tr("期初");
        if (!balanceRecorded) {
            // The opening balance is whatever the movements do not explain. For example, a stored
            // balance of 500 with movements summing to 300 gives an opening of 200.
            opening.balanceMove = s.storedBalance - balance;
            s.unrecorded << tr("余额");
        }
        if (!issued) {
            opening.pointsMove = s.storedPoints - points;
            opening.consumedMove = s.storedConsumed - consumed;
            s.unrecorded << tr("积分") << tr("累计消费");
        }
        // For an item without records, the recorded value then equals the stored one, so agrees
        // and mismatch test only the items the records really give.
        s.recordedBalance = balance + opening.balanceMove;
        s.recordedPoints = points + opening.pointsMove;
        s.recordedConsumed = consumed + opening.consumedMove;

        StatementLine running = opening;
        running.balance = opening.balanceMove;
        running.points = opening.pointsMove;
        running.consumed = opening.consumedMove;
        if (!s.unrecorded.isEmpty()) {
            // The opening line takes the first movement's moment. If there is none, it takes the
            // card's issue time.
            running.when = moves.isEmpty() ? dbDateTime(card->value("sj")) : moves.first().line.when;
            // When a period starts, the opening line is not listed; its values reach the
            // carried-forward line through running.
            if (!period.from.isValid()) s.lines << running;
        }
        bool broughtForward = !period.from.isValid();
        for (const Movement& m : moves) {
            // The movements are sorted, so the first one past the period's end stops the walk.
            if (period.to.isValid() && m.line.when.date() > period.to) break;
            StatementLine line = m.line;
            line.balance = running.balance + line.balanceMove;
            line.points = running.points + line.pointsMove;
            line.consumed = running.consumed + line.consumedMove;
            // At the first movement on or after the period's start, a carried-forward line with
            // the values from just before it is inserted.
            if (!broughtForward && line.when.date() >= period.from) {
                StatementLine carried;
                carried.when = period.from.startOfDay();
                carried.kind = tr("上期结转");
                carried.balance = running.balance;
                carried.points = running.points;
                carried.consumed = running.consumed;
                s.lines << carried;
                broughtForward = true;
            }
            running = line;
            // Movements before the period still advance the running values but are not listed.
            if (broughtForward) s.lines << line;
        }
        // If no movement fell inside the period, the carried-forward line still shows the values
        // at the end of the walk.
        if (!broughtForward) {
            StatementLine carried;
            carried.when = period.from.startOfDay();
            carried.kind = tr("上期结转");
            carried.balance = running.balance;
            carried.points = running.points;
            carried.consumed = running.consumed;
            s.lines << carried;
        }
    } catch (const DbError& e) {
        // A database error ends the statement with its message. The snapshot is rolled back as the
        // exception unwinds.
        return Outcome<AccountStatement>::refuse(e.message(), {}, tr("错误"));
    }
    return s;
}
