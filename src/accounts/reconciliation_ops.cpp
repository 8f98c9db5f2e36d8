/*
 * Recomputes each card's balance, points, total points, accumulated consumption and uses from its
 * records, and lists where the card's stored values differ. sums builds one grouped query per
 * record kind, each paired with a function that folds the query's row into the card's Recorded.
 * reconcileAccounts runs these queries in order inside one read snapshot and collects the results
 * in a hash keyed by owner card number. It then compares every card except the walk-in card.
 * Progress is reported after each step, and a false answer from the progress callback stops the
 * run early.
 */
#include "accounts/reconciliation_ops.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>

#include "accounts/account_records.h"
#include "core/money.h"
#include "members/card_list_ops.h"
#include "platform/database.h"
#include "platform/texts.h"

namespace {

// What a card's records give, summed over its number chain.
struct Recorded {
    double balance = 0;
    double points = 0;
    double totalPoints = 0;
    double consumed = 0;
    double uses = 0;
    bool issued = false; // its issue is recorded, so its openings are known to be 0
};

// One step of the check: a query that gives at most one row per owner card, with its number in
// column fykh, and the function that adds that row to the card's totals.
struct Sum {
    QString sql;
    std::function<void(Recorded&, const Row&)> add;
};

QList<Sum> sums(const Dialect& d) {
    using namespace account_records;
    const QString cte = chainCte(false);
    // Each record query joins the number chain to the owner's card row and to the record table. It
    // keeps only the records that belong to the owner and groups them by owner, so a card gets at
    // most one row per query.
    const auto joined = [&](const QString& table, const QString& time, const QString& day) {
        return QString(
                   "from chain c join fy_khkhb k on k.fykh = c.owner join %1 r on r.fykh = c.num where %2 "
                   "group by c.owner")
            .arg(table, belongsCondition(d, time, day));
    };
    return {
        {cte + "select c.owner as fykh, sum(case when r.ckbz in (" + QString(kCreditingDeposits) +
             ") then r.kxhje else 0 end) as credited, sum(case when r.ckbz= '办卡充值' then 1 else 0 end) "
             "as issues " +
             joined("fy_czb", "jfsj", "jfrq"),
         [](Recorded& a, const Row& r) {
             // Only crediting kinds add to the balance, so a count renewal's payment leaves it
             // unchanged.
             a.balance += r.value("credited").toDouble();
             // Assigning here instead of or-ing is enough, because this query gives each card
             // exactly one row.
             a.issued = r.value("issues").toInt() > 0;
         }},
        {cte +
             "select c.owner as fykh, sum(r.ckje) as paid, sum(r.ssje) as consumed, sum(r.sdjf) as points " +
             joined("fy_xhhzb", "sj", "drq"),
         [](Recorded& a, const Row& r) {
             // ckje is the part of a checkout paid from the balance. A negative value, as on a
             // reversal, gives money back.
             a.balance -= r.value("paid").toDouble();
             a.consumed += r.value("consumed").toDouble();
             a.points += r.value("points").toDouble();
             // Total points only collect what consumption earned. Exchanges reduce points alone,
             // in the next step.
             a.totalPoints += r.value("points").toDouble();
         }},
        // A conversion credits cash and leaves only its remainder of the accumulated consumption.
        {cte + "select c.owner as fykh, sum(r.zhje) as cash, sum(r.ljxhje - r.yxje) as converted " +
             joined("fy_zdzjeb", {}, "drq"),
         [](Recorded& a, const Row& r) {
             a.balance += r.value("cash").toDouble();
             // converted is ljxhje - yxje. For example, 1200 accumulated with 200 kept takes 1000
             // off the accumulated consumption.
             a.consumed -= r.value("converted").toDouble();
         }},
        {cte + "select c.owner as fykh, sum(r.dhjf) as spent " + joined("fy_jfdhb", "sj", "drq"),
         [](Recorded& a, const Row& r) { a.points -= r.value("spent").toDouble(); }},
        // Prepaid uses move with the card on replacement, so they are kept under its own number.
        {"select fykh, sum(kycs) as uses from fy_csxhxmb_bak group by fykh",
         [](Recorded& a, const Row& r) { a.uses += r.value("uses").toDouble(); }},
    };
}

} // namespace

Outcome<Reconciliation> reconcileAccounts(Database& db, const ReconciliationProgress& progress) {
    Reconciliation out;
    try {
        account_records::ReadSnapshot snapshot(db);
        const QList<Sum> steps = sums(db.dialect());
        // The final walk over the cards counts as one more step. With five queries, progress is
        // reported with 0, 1 to 5, and then 6 of 6.
        const int total = int(steps.size()) + 1;
        const auto goOn = [&](int done) {
            // Without a callback the check is never cancelled. Once cancelled, it stays cancelled.
            if (progress && !progress(done, total)) out.cancelled = true;
            return !out.cancelled;
        };
        QHash<QString, Recorded> recorded;
        // Returning early leaves the scope, and the snapshot's destructor rolls back its
        // transaction.
        if (!goOn(0)) return out;
        for (int i = 0; i < steps.size(); ++i) {
            // operator[] creates a zeroed Recorded the first time an owner appears.
            for (const Row& r : db.rows(steps.at(i).sql))
                steps.at(i).add(recorded[r.value("fykh").toString()], r);
            if (!goOn(i + 1)) return out;
        }
        for (const Row& card :
             db.rows("select fykh,fyxm,kxhje,fyjf,fyzjf,ljxhje,ycs from fy_khkhb where fykh<> "
                     ":walkin order by fykh",
                     {{":walkin", QString(kWalkInCard)}})) {
            const QString fykh = card.value("fykh").toString();
            // A card that no query returned gets a zeroed Recorded with issued unset. Its balance,
            // total points and uses are then compared with 0.
            const Recorded a = recorded.value(fykh);
            ++out.cardsChecked;
            if (!a.issued) ++out.openingsUnrecorded;
            const auto compare = [&](const QString& item, double fromRecords, const char* column) {
                const double stored = card.value(column).toDouble();
                // moneyEqual decides equality, so tiny rounding differences are not listed.
                if (!moneyEqual(stored, fromRecords))
                    out.differences.append({fykh, card.value("fyxm").toString(), item, fromRecords, stored});
            };
            compare(tr("余额"), a.balance, "kxhje");
            // Without a recorded issue, opening points and consumption are unknown, so these two
            // items are compared only for issued cards.
            if (a.issued) compare(tr("积分"), a.points, "fyjf");
            compare(tr("总积分"), a.totalPoints, "fyzjf");
            if (a.issued) compare(tr("累计消费"), a.consumed, "ljxhje");
            compare(tr("次数"), a.uses, "ycs");
        }
        // The last report is total of total. A false answer here still marks the result cancelled.
        if (!goOn(total)) return out;
    } catch (const DbError& e) {
        // The exception unwinds the snapshot first, which rolls back the read transaction.
        return Outcome<Reconciliation>::refuse(e.message(), {}, tr("错误"));
    }
    return out;
}

QString reconciliationSummary(const Reconciliation& r) {
    // A cancelled check reports only that it was cancelled, whatever it had found.
    if (r.cancelled) return tr("核对已取消");
    QString text = r.differences.isEmpty()
                       ? tr("全部会员账户与记录相符（共核对%1张会员卡）").arg(r.cardsChecked)
                       : tr("共核对%1张会员卡，%2项与记录不符").arg(r.cardsChecked).arg(r.differences.size());
    // This note is appended to either sentence when some cards had no recorded openings.
    if (r.openingsUnrecorded > 0)
        text += tr("；其中%1张卡的开户积分和累计消费没有记录（导入或旧数据），只核对余额、总积分和次数")
                    .arg(r.openingsUnrecorded);
    return text;
}
