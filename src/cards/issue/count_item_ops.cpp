/*
 * Validates and writes rows of the pending count-item table fy_csxhxmb. saveCountItem puts in one
 * service with a typed count and amount, addPackage copies every row of a package from fy_tcb, and
 * the remaining functions list the rows, delete one or empty the table. Both writers run their
 * work through editScratch with dbErrorMessage and share the anonymous helpers: pending finds an
 * existing row by service name alone, insertPending writes a new row, and serial draws a
 * CountPurchase number for the session's operator. A single entry overwrites an existing row,
 * while a package adds to it.
 */
#include "cards/issue/count_item_ops.h"

#include <QCoreApplication>

#include <cmath>

#include "core/money.h"
#include "core/operation.h"
#include "core/serials.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/pinyin.h"
#include "platform/texts.h"

namespace {

// True when any row has this service name, whatever its card; both writers use it to choose
// between update and insert.
bool pending(Database& db, const QString& service) {
    return db.scalar("select count(*) as expr1001 from fy_csxhxmb where fwmc= :fwmc ", {{":fwmc", service}})
               .toInt() > 0;
}

void insertPending(Services& s, const QString& serial, const QString& fykh, const QString& fyxm,
                   const QString& service, double count, double amount, const QString& category) {
    // pyzjh holds the pinyin initials of the service name and jfrq today's date from the injected
    // clock, so a row is dated the day it was listed, not by the caller.
    s.db.exec("insert into fy_csxhxmb(jylsh,fykh,fyxm,fwmc,pyzjh,kycs,bcjf,jfrq,sslb) "
              "values(:jylsh,:fykh,:fyxm,:fwmc,:pyzjh,:kycs,:bcjf,:jfrq,:sslb)",
              {{":jylsh", serial},
               {":fykh", fykh},
               {":fyxm", fyxm},
               {":fwmc", service},
               {":pyzjh", pinyinInitials(service)},
               {":kycs", count},
               {":bcjf", amount},
               {":jfrq", s.clock.today()},
               {":sslb", category}});
}

QString serial(Services& s) {
    // addPackage calls this once for each row it inserts; saveCountItem calls it once before it
    // knows whether it will insert.
    return nextSerial(s.db, SerialKind::CountPurchase, s.session.operatorNumber, s.clock.today());
}

} // namespace

Outcome<CountItemChange> saveCountItem(Services& services, const CountItemEntry& e) {
    using R = Outcome<CountItemChange>;
    // Empty fields are checked in this order and the first one found is refused, so an entry
    // missing both service and count names only "service".
    if (e.fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"), "fykh");
    if (e.service.isEmpty()) return R::refuse(tr("服务名称不能为空！"), "service");
    if (e.count.isEmpty()) return R::refuse(tr("可用次数不能为空！"), "count");
    if (e.amount.isEmpty()) return R::refuse(tr("本次交费不能为空！"), "amount");
    double count = 0;
    // The count must parse and also be finite, so text that parses to an infinity or NaN is
    // refused like non-numeric text.
    if (!parseNumber(e.count, &count) || !std::isfinite(count))
        return R::refuse(tr("可用次数不是有效的数字：") + e.count, "count");
    const std::optional<double> amount = parseMoney(e.amount, MoneySign::Any);
    if (!amount) return R::refuse(moneyRefusal(tr("本次交费"), e.amount), "amount");
    // Uses are sold, never taken back here, and always for a price: a count or an amount of 0 or
    // less would lower the card's uses or pay the member out when the list is settled.
    if (!(count > 0)) return R::refuse(tr("可用次数必须大于0！"), "count");
    // E.g. count "3" with amount "0" passes the count check and is refused here, naming "amount".
    if (!moneyGreater(*amount, 0)) return R::refuse(tr("本次交费必须大于0！"), "amount");
    Database& db = services.db;
    return editScratch<CountItemChange>(
        db,
        [&]() -> Outcome<CountItemChange> {
            const QString number = serial(services);
            CountItemChange change = CountItemChange::Added;
            // The list only ever holds the card on screen, so the service alone finds its row.
            if (pending(db, e.service)) {
                // A second entry for the same service replaces count, amount and category
                // outright: a row with kycs 5 saved again with count 3 ends at 3, not 8, and keeps
                // its jylsh, fykh, fyxm and jfrq.
                db.exec("update fy_csxhxmb set kycs= :kycs,bcjf= :bcjf,sslb= :sslb where fwmc= :fwmc ",
                        {{":kycs", count}, {":bcjf", *amount}, {":sslb", e.category}, {":fwmc", e.service}});
                change = CountItemChange::Changed;
            } else {
                // The number drawn above is used only on this branch.
                insertPending(services, number, e.fykh, e.fyxm, e.service, count, *amount, e.category);
            }
            return change;
        },
        dbErrorMessage);
}

// Unlike saveCountItem, no card number is checked here; only the package name must be nonempty.
Outcome<> addPackage(Services& services, const QString& fykh, const QString& fyxm, const QString& package) {
    if (package.isEmpty()) return Outcome<>::refuse(tr("套餐名称不能为空！"), "package");
    Database& db = services.db;
    return editScratch<Done>(
        db,
        [&]() -> Outcome<Done> {
            // A package is every fy_tcb row sharing the name tcmc; each row gives one service
            // (fwxm), its uses (kycs) and its price (jfje).
            const QList<Row> rows = db.rows("select * from fy_tcb where tcmc= :tcmc ", {{":tcmc", package}});
            // An unknown package is refused before anything is written.
            if (rows.isEmpty()) return Outcome<>::refuse(tr("没有找到此套餐名称"), "package");
            for (const Row& r : rows) {
                const QString service = r.value("fwxm").toString();
                const double count = r.value("kycs").toDouble();
                const double amount = r.value("jfje").toDouble();
                if (pending(db, service)) {
                    // Package rows add to an existing row instead of replacing it: a pending row
                    // with kycs 5 and a package row of 10 uses ends at 15, and its category
                    // becomes an empty string.
                    db.exec(
                        "update fy_csxhxmb set kycs=kycs+ :kycs,bcjf=bcjf+ :bcjf,sslb= :sslb where fwmc= "
                        ":fwmc ",
                        {{":kycs", count}, {":bcjf", amount}, {":sslb", QString("")}, {":fwmc", service}});
                } else {
                    // Each inserted row draws its own serial and is listed with an empty category.
                    insertPending(services, serial(services), fykh, fyxm, service, count, amount,
                                  QString(""));
                }
            }
            return Done{};
        },
        dbErrorMessage);
}

// Every pending row, whatever the card, in iid order.
QList<Row> pendingCountItems(Database& db) {
    return db.rows("select * from fy_csxhxmb order by iid ");
}

QList<Row> pendingCountItems(Database& db, const QString& fykh) {
    // Only the rows whose fykh matches, in iid order.
    return db.rows("select * from fy_csxhxmb where fykh= :fykh  order by iid ", {{":fykh", fykh}});
}

// A DbError comes back as a refusal carrying the error text and no field name, instead of
// propagating.
Outcome<> deletePendingCountItem(Database& db, qlonglong iid) {
    try {
        db.exec("delete from fy_csxhxmb where iid= :iid ", {{":iid", iid}});
        return Done{};
    } catch (const DbError& err) {
        return Outcome<>::refuse(err.message());
    }
}

// Empties the table for every card; a DbError is caught and ignored, so the call returns normally
// either way.
void clearPendingCountItems(Database& db) {
    try {
        db.exec("delete from fy_csxhxmb ");
    } catch (const DbError&) {
    }
}
