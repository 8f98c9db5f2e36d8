/*
 * Reads, edits and settles a card's count-item renewal. The pending list `fy_csxhxmb` holds the
 * services being bought, and `fy_csxhxmb_bak` holds those the card already has. renewalTotals sums
 * the pending rows for the charge window. renewCountItems then merges them into the card's items
 * inside one write, writes the payment and deposit records, adds the uses to `ycs` and empties the
 * pending list. renewalPreviewReceipt builds the same receipt without writing.
 */
#include "cards/deposits/renewal_ops.h"

#include <QCoreApplication>

#include "cards/deposits/deposit_receipt.h"
#include "cards/lifecycle/card_loss_ops.h"
#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/serials.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/pinyin.h"
#include "platform/texts.h"

namespace {

// A single column list is shared by both list reads and by the pending read inside
// renewCountItems, so all three return rows of the same shape.
const char* const kItemColumns = "iid,jylsh,fykh,fyxm,fwmc,pyzjh,kycs,bcjf,jfrq,sslb";

} // namespace

// Checks for the card row first, then its lost state; a failure to read the lost state is returned
// as the refusal.
std::optional<Refusal> renewalRefusal(Database& db, const QString& fykh) {
    if (!db.exists("select fykh from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}}))
        return Refusal{tr("没有找到此会员卡！"), "fykh", {}};
    const Outcome<bool> lost = isCardLost(db, fykh);
    if (!lost) return lost.refusal();
    if (lost.value()) return Refusal{tr("此会员卡已挂失，不能进行其它操作了！"), "fykh", {}};
    return std::nullopt;
}

// Both lists are ordered by `iid`, which is entry order.
Outcome<QList<Row>> cardCountItems(Database& db, const QString& fykh) {
    return readList(db,
                    QString("select %1 from fy_csxhxmb_bak where fykh= :fykh order by iid").arg(kItemColumns),
                    {{":fykh", fykh}});
}

Outcome<QList<Row>> cardPendingItems(Database& db, const QString& fykh) {
    return readList(db, QString("select %1 from fy_csxhxmb where fykh= :fykh order by iid").arg(kItemColumns),
                    {{":fykh", fykh}});
}

Outcome<> deletePendingService(Database& db, const QString& fykh, const QString& fwmc) {
    // The delete runs through editScratch, which returns its outcome. It removes every pending row
    // of that service for the card, not just one.
    return editScratch<Done>(db, [&]() -> Outcome<> {
        db.exec("delete from fy_csxhxmb where fykh= :fykh and fwmc= :fwmc ",
                {{":fykh", fykh}, {":fwmc", fwmc}});
        return Done{};
    });
}

Outcome<RenewalTotals> renewalTotals(Database& db, const QString& fykh) {
    try {
        RenewalTotals t;
        const auto sums = db.row("select count(*) as expr1000,sum(bcjf) as expr1001,sum(kycs) as expr1002 "
                                 "from fy_csxhxmb where fykh= :fykh ",
                                 {{":fykh", fykh}});
        t.empty = !sums || sums->value("expr1000").toInt() == 0;
        t.amount = sums ? sums->value("expr1001").toDouble() : 0;
        t.uses = sums ? sums->value("expr1002").toDouble() : 0;
        // `ycs` is read in its own query, since it comes from the card row rather than the pending
        // list.
        t.usesBefore = db.scalar("select ycs from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}}).toDouble();
        return t;
    } catch (const DbError& e) {
        return Outcome<RenewalTotals>::refuse(e.message(), {}, QObject::tr("错误"));
    }
}

Outcome<RenewalResult> renewCountItems(Services& services, const QString& cardNumber,
                                       const Payment& payment) {
    // The grant, the card number, the payment's soundness and the stored-value part are all
    // checked before any transaction is opened.
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    using R = Outcome<RenewalResult>;
    const QString fykh = cardNumber.trimmed();
    if (fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"));
    if (const auto problem = paymentProblem(payment)) return R::refuse(*problem);
    // Any stored-value part that is not zero is refused, even when the rest of the payment is
    // sound.
    if (!moneyIsZero(storedValueTaken(payment))) return R::refuse(tr("续费不能使用储值卡付款！"));
    const QDateTime now = services.clock.now();
    const QString czy = services.session.operatorCode;
    Database& db = services.db;

    // Everything from here to the return runs in one writeAll, so a refusal or error leaves the
    // pending list and the card as they were.
    return writeAll<RenewalResult>(db, [&]() -> R {
        // The scratch-list check comes first, before the card is looked up.
        if (const auto lost = scratchListRefusal(db)) return R(*lost);
        if (const auto refusal = renewalRefusal(db, fykh)) return *refusal;
        // The pending rows are read again inside the transaction rather than taken from the
        // window's grid.
        const QList<Row> pending =
            db.rows(QString("select %1 from fy_csxhxmb where fykh= :fykh order by iid").arg(kItemColumns),
                    {{":fykh", fykh}});
        if (pending.isEmpty()) return R::refuse(tr("没有需要续费的计次项目！"));
        // The dereference relies on renewalRefusal having just found the card. The row is read
        // with the dialect's for-update clause.
        const Row card =
            *db.row("select fykh,fyxm,yhfs,yhfssm,fydj,kxhje,ycs,cphm,ppxh from fy_khkhb where fykh= :fykh " +
                        db.dialect().forUpdate(),
                    {{":fykh", fykh}});
        const QString fyxm = card.value("fyxm").toString();
        const double balance = card.value("kxhje").toDouble();
        // The serial is taken inside the transaction, so it is part of the same write.
        const QString serial =
            nextSerial(db, SerialKind::CountPurchase, services.session.operatorNumber, now.date());

        // Pending rows merge into existing items by `fwmc`. For example, an item with kycs 5 and
        // bcjf 100 plus a pending row with kycs 10 and bcjf 200 becomes 15 and 300 with the new
        // `jfrq`; its `jylsh` and `sslb` are kept. A service the card lacks is inserted instead.
        double uses = 0;
        for (const Row& r : pending) {
            const QString fwmc = r.value("fwmc").toString();
            const Params item{{":fykh", fykh},
                              {":fyxm", r.value("fyxm")},
                              {":fwmc", fwmc},
                              {":pyzjh", pinyinInitials(fwmc)},
                              {":kycs", r.value("kycs").toDouble()},
                              {":bcjf", r.value("bcjf").toDouble()},
                              {":jfrq", r.value("jfrq")},
                              {":jylsh", r.value("jylsh")},
                              {":sslb", r.value("sslb")}};
            uses += r.value("kycs").toDouble();
            if (db.exists("select fykh from fy_csxhxmb_bak where fykh= :fykh and fwmc= :fwmc ",
                          {{":fykh", fykh}, {":fwmc", fwmc}}))
                db.exec(
                    "update fy_csxhxmb_bak set pyzjh= :pyzjh,kycs=kycs+ :kycs,bcjf=bcjf+ :bcjf,jfrq= :jfrq "
                    "where fykh= :fykh and fwmc= :fwmc ",
                    {{":pyzjh", item[":pyzjh"]},
                     {":kycs", item[":kycs"]},
                     {":bcjf", item[":bcjf"]},
                     {":jfrq", item[":jfrq"]},
                     {":fykh", fykh},
                     {":fwmc", fwmc}});
            else
                db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,kycs,bcjf,jfrq,sslb) "
                        "values(:jylsh,:fykh,:fyxm,:fwmc,:pyzjh,:kycs,:bcjf,:jfrq,:sslb)",
                        item);
        }
        // The payment is recorded under the same serial as the deposit record.
        insertPaymentRecord(db, {serial, fykh, fyxm, czy, now, QStringLiteral("充值")}, payment);
        // The paid amount appears twice, and so does the balance before and after, since a renewal
        // never touches the stored value.
        insertDepositRecord(db,
                            {serial, fykh, fyxm, card.value("yhfs").toString(),
                             card.value("yhfssm").toString(), card.value("fydj").toString(), czy, QString(""),
                             QStringLiteral("计次充值"), payment.modeName(), card.value("cphm").toString(),
                             card.value("ppxh").toString(), now, payment.due, payment.due, balance, balance});
        // `ycs` grows by the sum of pending `kycs`. The pending rows are deleted only after being
        // merged, and the new `ycs` is read back for the result.
        db.exec("update fy_khkhb set ycs= ycs+ :ycs where fykh= :fykh ", {{":ycs", uses}, {":fykh", fykh}});
        db.exec("delete from fy_csxhxmb where fykh= :fykh ", {{":fykh", fykh}});
        const double after =
            db.scalar("select ycs from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}}).toDouble();
        return RenewalResult{serial, uses, after, balance};
    });
}

// Builds the receipt without writing anything. The serial comes from nextSerial with today's date,
// outside any transaction. The balance is shown as both before and after, and the uses after are
// the sum, e.g. 8 + 10 = 18.
Outcome<ReportDocument> renewalPreviewReceipt(Services& services, const QString& fykh, double paid,
                                              const RenewalTotals& totals) {
    try {
        const auto card =
            services.db.row("select fyxm,kxhje from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}});
        if (!card) return Outcome<ReportDocument>::refuse(tr("没有找到此会员卡！"));
        DepositReceiptData d;
        d.serial = nextSerial(services.db, SerialKind::CountPurchase, services.session.operatorNumber,
                              services.clock.today());
        d.fykh = fykh;
        d.fyxm = card->value("fyxm").toString();
        d.date = services.clock.today();
        d.amountLabel = tr("本次充值");
        d.amount = paid;
        d.before = card->value("kxhje").toDouble();
        d.after = d.before;
        d.usesBought = totals.uses;
        d.usesAfter = totals.usesBefore + totals.uses;
        return depositReceipt(services.session, d);
    } catch (const DbError& e) {
        return Outcome<ReportDocument>::refuse(e.message());
    }
}
