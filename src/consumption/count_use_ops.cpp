/*
 * Count-use consumption: spending or reversing uses of services a card has bought, listed per card
 * in fy_csxhxmb_bak. Pending uses collect in the scratch table fy_xhmxlsb through addCountUse,
 * removeCountUse and discardCountUses. confirmCountUse then moves them, in one transaction, into
 * fy_xhmxb lines and a fy_xhhzb summary, reduces the item and card counts, marks the appointment
 * and empties the scratch list. Direction signs the uses: Use stores them positive, a reversal
 * negative. Receipts come either from a committed summary or from the pending list with a voucher
 * number peeked without commit.
 */
#include "consumption/count_use_ops.h"

#include <QCoreApplication>

#include "consumption/consumption_summary.h"
#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/serials.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "payment/voucher.h"
#include "platform/clock.h"
#include "platform/texts.h"

namespace {

bool isWalkIn(const QString& fykh) {
    // Only an exact match with kWalkInCard counts as a walk-in.
    return fykh == QLatin1String(kWalkInCard);
}

// A count of uses as typed: above 0, with at most two decimals, as uses are bought (half a use of
// a service can be bought, and so must be spent).
std::optional<double> parseUses(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.size() > 12) return std::nullopt; // nine whole digits and two decimals at most
    // Negative input is refused by the parser, and zero by the strict check below, so "0" and
    // "0.00" both fail.
    const std::optional<double> q = parseMoney(t, MoneySign::NonNegative);
    if (!q || !moneyGreater(*q, 0)) return std::nullopt;
    return q;
}

} // namespace

Outcome<QList<Row>> countItemsOf(Database& db, const QString& fykh) {
    // Rows come back in iid order, one per service row of the card.
    return readList(
        db,
        "select iid,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq from fy_csxhxmb_bak where fykh= :fykh "
        "order by iid ",
        {{":fykh", fykh}});
}

Outcome<QList<Row>> pendingCountUses(Database& db) {
    // Returns the scratch rows as stored; addCountUse keeps these to one row per service.
    return readList(db, "select iid,spmc,sl,xhcs,ygxm from fy_xhmxlsb order by iid ");
}

Outcome<Done> addCountUse(Services& services, const CounterMember& member, const QString& service,
                          const QString& quantity, const QString& employee, CountDirection direction) {
    using R = Outcome<Done>;
    // All input checks run before the database is touched.
    if (member.fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"));
    if (service.isEmpty()) return R::refuse(tr("请先选择服务项目！"));
    const std::optional<double> q = parseUses(quantity);
    if (!q) return R::refuse(tr("消费次数必须大于0，最多两位小数！"), "count");
    const bool use = direction == CountDirection::Use;
    const QDateTime now = services.clock.now();
    Database& db = services.db;
    return editScratch<Done>(db, [&]() -> R {
        // If several item rows share the service name, the one with the lowest iid supplies the
        // category, code and uses left.
        const auto item = db.row("select fwmc,pyzjh,sslb,kycs from fy_csxhxmb_bak where fykh= :fykh and "
                                 "fwmc= :fwmc order by iid ",
                                 {{":fykh", member.fykh}, {":fwmc", service}});
        if (!item) return R::refuse(tr("此会员没有该服务项目的次数！"));
        // Counts uses already listed for this service, so the check covers the whole list. For
        // example, with kycs 5 and 3 pending, typing 2.5 is refused and 2 is shown as available.
        const double pending =
            db.scalar("select coalesce(sum(xhcs),0) from fy_xhmxlsb where spmc= :spmc ", {{":spmc", service}})
                .toDouble();
        if (use) {
            const double left = item->value("kycs").toDouble();
            // An item with no uses left is refused even for the walk-in card.
            if (!moneyGreater(left, 0)) return R::refuse(tr("没有可用次了！"));
            // The walk-in card only records the services; its uses are never counted.
            if (!isWalkIn(member.fykh) && moneyGreater(*q, left - pending))
                return R::refuse(
                    tr("消费次数不能大于可用次数！可用次数：%1").arg(shortestText(left - pending)), "count");
        }
        // A reversal is stored negative, so merging it lowers an existing line and confirming
        // later subtracts a negative.
        const double signedQ = use ? *q : -*q;
        // A service already listed gets its quantity merged instead of a second row; sl and xhcs
        // move together and the first row's employee is kept.
        if (db.scalar("select count(*) from fy_xhmxlsb where spmc= :spmc ", {{":spmc", service}})
                .toLongLong() > 0) {
            db.exec("update fy_xhmxlsb set sl=sl+ :sl ,xhcs=xhcs+ :xhcs where spmc= :spmc ",
                    {{":sl", signedQ}, {":xhcs", signedQ}, {":spmc", service}});
            return Done{};
        }
        // A new line has its prices and amounts at 0, an empty pzhm until confirmation, and no
        // commission.
        db.exec(
            "insert into fy_xhmxlsb(pzhm,fykh,fyxm,fydj,yhfs,cphm,ppxh,sslb,spmc,pyzjh,dj,zzl,zhdj,sl,hjje,"
            "xhcs,ygxm,ygtcfs,ygtcbl,ygtcje,fkfs,czy,drq,sj,tsrq,sftsjl,sfcl) values(:pzhm,:fykh,:fyxm,:fydj,"
            ":yhfs,:cphm,:ppxh,:sslb,:spmc,:pyzjh,0,0,0,:sl,0,:xhcs,:ygxm,:ygtcfs,0,0,:fkfs,:czy,:drq,:sj,"
            ":tsrq,:sftsjl,:sfcl)",
            {{":pzhm", QString()},
             {":fykh", member.fykh},
             {":fyxm", member.fyxm},
             {":fydj", member.fydj},
             {":yhfs", member.yhfs},
             {":cphm", member.cphm},
             {":ppxh", member.ppxh},
             {":sslb", item->value("sslb")},
             {":spmc", service},
             {":pyzjh", item->value("pyzjh")},
             {":sl", signedQ},
             {":xhcs", signedQ},
             {":ygxm", employee},
             {":ygtcfs", QStringLiteral("无提成")},
             {":fkfs", QString()},
             {":czy", services.session.operatorCode},
             {":drq", now.date()},
             {":sj", now},
             {":tsrq", now.date().addDays(720)},
             {":sftsjl", QStringLiteral("否")},
             {":sfcl", QStringLiteral("否")}});
        return Done{};
    });
}

Outcome<Done> removeCountUse(Database& db, const QString& service) {
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        // Removes every scratch row of the service, whatever quantity was merged into it.
        db.exec("delete from fy_xhmxlsb where spmc= :spmc  ", {{":spmc", service}});
        return Done{};
    });
}

Outcome<Done> discardCountUses(Database& db) {
    // Starting the list again: a list lost with a connection needs no further word.
    db.acknowledgeScratchLoss();
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_xhmxlsb ");
        return Done{};
    });
}

Outcome<CountUseResult> confirmCountUse(Services& services, const CounterMember& member,
                                        const QString& remark, const QString& appointment,
                                        CountDirection direction) {
    // The grant is checked before the card or the list.
    if (auto refused = refusalWithoutGrant(services.session, "s_fyxh")) return *refused;
    using R = Outcome<CountUseResult>;
    if (member.fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"));
    const bool use = direction == CountDirection::Use;
    Session& session = services.session;
    const QDateTime now = services.clock.now();
    Database& db = services.db;
    const R out = writeAll<CountUseResult>(db, [&]() -> R {
        if (const auto lost = scratchListRefusal(db)) return R(*lost);
        CountUseResult result;
        const QList<Row> lines =
            db.rows("select spmc,sum(xhcs) as xhcs from fy_xhmxlsb group by spmc order by min(iid)");
        // An empty list commits nothing and returns an empty pzhm, which callers use to tell that
        // no voucher was made.
        if (lines.isEmpty()) return result;
        // The card stays locked to the commit: its uses are checked and then taken.
        if (!db.row("select fykh from fy_khkhb where fykh= :fykh " + db.dialect().forUpdate(),
                    {{":fykh", member.fykh}}))
            return R::refuse(tr("没有此会员卡！"));
        const bool counted = !isWalkIn(member.fykh);
        for (const Row& line : lines) {
            // Sums signed uses, so a reversal gives a negative total.
            result.uses += line.value("xhcs").toDouble();
            if (!counted || !use) continue;
            // Checked again here, inside the transaction that takes the uses, so that two counters
            // cannot both spend the same uses.
            const auto left = db.scalar("select kycs from fy_csxhxmb_bak where fykh= :fykh and fwmc= :fwmc ",
                                        {{":fykh", member.fykh}, {":fwmc", line.value("spmc")}});
            // A service the card no longer has (null) is refused, just as too few uses are. This
            // check applies only to a counted card being used.
            if (left.isNull() || moneyLess(left.toDouble(), line.value("xhcs").toDouble()))
                return R::refuse(tr("服务名称为：%1的可用次数不足！").arg(line.value("spmc").toString()));
        }

        // The number is taken inside the transaction, so the counter moves only when the whole
        // commit does.
        result.pzhm = nextSerial(db, SerialKind::Consumption, session.operatorNumber, now.date());
        // Copies each scratch row in iid order under the new pzhm, ungrouped, using the shared
        // column list.
        db.exec(QString("insert into fy_xhmxb(pzhm,%1) select :pzhm,%1 from fy_xhmxlsb order by iid")
                    .arg(QLatin1String(kConsumptionLineColumns)),
                {{":pzhm", result.pzhm}});
        // Uses move no money: the amounts and the balance stay 0.
        ConsumptionSummary summary;
        summary.pzhm = result.pzhm;
        summary.fykh = member.fykh;
        summary.fyxm = member.fyxm;
        summary.cphm = member.cphm;
        summary.ppxh = member.ppxh;
        summary.yhfs = member.yhfs;
        summary.fydj = member.fydj;
        summary.fkfs = QStringLiteral("次数");
        summary.xhcs = result.uses;
        summary.drq = now.date();
        summary.sj = now;
        summary.bzsm = remark;
        summary.czy = session.operatorCode;
        insertConsumptionSummary(db, summary);
        if (counted) {
            // The lines carry signed uses: a consumption takes them, a reversal gives them back.
            db.exec("update fy_csxhxmb_bak set kycs=kycs-(select sum(l.xhcs) from fy_xhmxlsb l where "
                    "l.spmc=fy_csxhxmb_bak.fwmc) where fykh= :fykh and fwmc in (select spmc from fy_xhmxlsb)",
                    {{":fykh", member.fykh}});
            // The card's total is reduced by the signed sum; reversing 2 uses adds 2 back.
            db.exec("update fy_khkhb set ycs=ycs- :ycs  where fykh= :fykh ",
                    {{":ycs", result.uses}, {":fykh", member.fykh}});
        }
        // A count consumption finishes the member's appointment; a reversal leaves it open.
        if (!appointment.isEmpty())
            db.exec("update x_yyb set sfjs= :sfjs where djh= :djh ",
                    {{":sfjs", use ? QStringLiteral("是") : QStringLiteral("否")}, {":djh", appointment}});
        // The scratch list is emptied only on the successful path, inside the same transaction.
        db.exec("delete from fy_xhmxlsb ");
        return result;
    });
    // The session forgets the appointment only after a committed voucher that used it, so it is
    // not closed again.
    if (out.ok() && !out->pzhm.isEmpty() && !appointment.isEmpty() &&
        session.currentAppointment == appointment)
        session.currentAppointment.clear();
    return out;
}

ReportDocument countUseReceipt(const Session& session, const QString& pzhm, const QString& fykh,
                               const QString& fyxm, const QDate& day, double uses,
                               const QString& remainingShown, const QString& czy) {
    // remainingShown is the count displayed before this voucher; text that does not parse counts
    // as 0. The printed remainder is that count minus uses: shown 10 with 2.5 used prints 7.5, and
    // a reversal's negative uses raise it.
    bool ok = false;
    double remaining = remainingShown.trimmed().toDouble(&ok);
    if (!ok) remaining = 0;
    ReportDocument doc = voucherDocument(session, tr("次数消费凭证表"), VoucherHeading::ShopAndNameEachPage);
    const ReportStyle body{11, false};
    doc.title << ReportLine::text(tr("NO!") + pzhm, ReportAlign::Right, body);
    doc.title << ReportLine::fields({tr("卡号") + fykh, tr("日期") + day.toString("yy-MM-dd")}, body);
    doc.title << ReportLine::fields({tr("姓名") + fyxm, tr("消费次数") + shortestText(uses)}, body);
    doc.title << ReportLine::fields({tr("总余次数") + shortestText(remaining - uses), QString()}, body);
    doc.title << ReportLine::text(tr("持卡人签名:"), ReportAlign::Left, body);
    doc.title << ReportLine::space(15);
    doc.title << ReportLine::text(tr("记帐:") + czy, ReportAlign::Left, body);
    return doc;
}

Outcome<ReportDocument> countUseReceipt(Services& services, const QString& pzhm,
                                        const QString& remainingShown) {
    using R = Outcome<ReportDocument>;
    try {
        // Reads the committed summary; a database error becomes a refusal with an error caption.
        const auto summary = services.db.row(
            "select pzhm,fykh,fyxm,xhcs,drq,czy from fy_xhhzb where pzhm= :pzhm ", {{":pzhm", pzhm}});
        if (!summary) return R::refuse(tr("没有此消费记录！"));
        return countUseReceipt(services.session, pzhm, summary->value("fykh").toString(),
                               summary->value("fyxm").toString(), dbDate(summary->value("drq")),
                               summary->value("xhcs").toDouble(), remainingShown,
                               summary->value("czy").toString());
    } catch (const DbError& e) {
        return R::refuse(e.message(), {}, QObject::tr("错误"));
    }
}

Outcome<ReportDocument> pendingCountUseReceipt(Services& services, const CounterMember& member,
                                               const QString& remainingShown) {
    using R = Outcome<ReportDocument>;
    Database& db = services.db;
    const QDate today = services.clock.now().date();
    try {
        // Uses are summed over the whole scratch list, dated today.
        const double uses = db.scalar("select coalesce(sum(xhcs),0) from fy_xhmxlsb ").toDouble();
        QString pzhm;
        {
            // The number the confirmation would take; the guard is left without commit, so the
            // counter does not move.
            Transaction peek(db);
            pzhm = nextSerial(db, SerialKind::Consumption, services.session.operatorNumber, today);
        }
        // The operator is the current session's, since nothing has been committed yet.
        return countUseReceipt(services.session, pzhm, member.fykh, member.fyxm, today, uses, remainingShown,
                               services.session.operatorCode);
    } catch (const DbError& e) {
        return R::refuse(e.message(), {}, QObject::tr("错误"));
    }
}
