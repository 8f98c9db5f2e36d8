/*
 * Settles the item list as a sale or as its reversal inside a single writeAll call. settle first
 * checks the request without touching the database. Inside the transaction it reads the card row,
 * locked for update, together with its scheme and the item list's figures, and it refuses before
 * any write. Then it writes, in order, the payment record, the detail lines under a new serial,
 * the summary, stock, any conversion, the card and the appointment, and finally empties the item
 * list. The reversal direction negates the record and summary amounts, returns the stored value
 * and the stock, and lowers the points and the accumulated spending. pointsFor and conversionFor
 * are whole-number arithmetic on rounded amounts.
 */
#include "consumption/settlement_ops.h"

#include <QCoreApplication>

#include <cmath>

#include "consumption/consumption_summary.h"
#include "consumption/item_ops.h"
#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/serials.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/texts.h"

namespace {

enum class Direction { Sale, Reversal };

// The refusal text carries the configured money-per-point rate, so the operator sees the value
// that needs correcting.
QString pointsRateRefusal(double moneyPerPoint) {
    return tr("积分设置有误：每消费%"
              "1元积1分，积分金额必须是不小于1的整数。请先在“其它参数设置”中改正，再结帐。")
        .arg(shortestText(moneyPerPoint));
}

// The summary's part columns for the mode: the whole amount in the mode's own column, the four
// parts for "联合结帐".
struct Parts {
    double cash = 0, stored = 0, credit = 0, voucher = 0;
};

// Cash and WechatAlipay both go into the cash column. Combined copies its four parts as they were
// entered, and the other modes put the whole due into one column.
Parts partsOf(const Payment& p) {
    Parts parts;
    switch (p.mode) {
    case PaymentMode::Cash:
    case PaymentMode::WechatAlipay:
        parts.cash = p.due;
        break;
    case PaymentMode::StoredValue:
        parts.stored = p.due;
        break;
    case PaymentMode::CreditCard:
        parts.credit = p.due;
        break;
    case PaymentMode::Voucher:
        parts.voucher = p.due;
        break;
    case PaymentMode::Combined:
        parts = {p.cashPart, p.storedPart, p.creditPart, p.voucherPart};
        break;
    }
    return parts;
}

// Negates the due and each of the four parts and copies every other field, so a reversal's payment
// record mirrors the payment with opposite signs.
Payment negated(const Payment& p) {
    Payment n = p;
    n.due = -p.due;
    n.cashPart = -p.cashPart;
    n.storedPart = -p.storedPart;
    n.creditPart = -p.creditPart;
    n.voucherPart = -p.voucherPart;
    return n;
}

Outcome<SettlementResult> settle(Services& services, const SettlementRequest& request, Direction direction) {
    using R = Outcome<SettlementResult>;
    const Payment& payment = request.payment;
    // A payment refused by paymentProblem never reaches the database.
    if (const auto problem = paymentProblem(payment)) return R::refuse(*problem);
    const CounterMember& m = request.member;
    if (m.fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"));
    const bool reversal = direction == Direction::Reversal;
    // A reversal of nothing would still put goods back into stock under a summary of 0.
    if (reversal && !moneyGreater(payment.due, 0)) return R::refuse(tr("冲正金额必须大于0！"));
    Session& session = services.session;
    const QDateTime now = services.clock.now();
    const QDate today = now.date();
    const double amount = payment.due;
    // taken, as storedValueTaken reports it for the payment, is the amount that moves the card
    // balance below.
    const double taken = storedValueTaken(payment);
    Database& db = services.db;

    const R out = writeAll<SettlementResult>(db, [&]() -> R {
        // A refusal from scratchListRefusal ends the transaction before the card is read.
        if (const auto lost = scratchListRefusal(db)) return R(*lost);
        // One read for everything the operation checks and computes before its writes: the card
        // (locked until the commit), its loss flag, its scheme's conversion to cash, and the scratch
        // list's lines, what they come to and how many of them are goods that keep stock.
        const auto card = db.row(
            "select k.kxhje,k.yhfs,k.yhfssm,k.bcyjedh,k.ljxhje,"
            "(select g.gsbz from fy_gsb g where g.fykh=k.fykh limit 1) as gsbz,"
            "(select s.iid from fy_yhfsszb s where s.yhmc=k.yhfs order by s.iid limit 1) as scheme,"
            "(select s.ljxhje from fy_yhfsszb s where s.yhmc=k.yhfs order by s.iid limit 1) as threshold,"
            "(select s.zhje from fy_yhfsszb s where s.yhmc=k.yhfs order by s.iid limit 1) as cash,"
            "(select count(*) from fy_xhmxlsb) as nlines,(select sum(hjje) from fy_xhmxlsb) as due,"
            "(select count(*) from fy_xhmxlsb l where l.spmc in (select p.spmc from fy_spmcszb p where "
            "p.sfcykc= :sfcykc)) as stocked from fy_khkhb k where k.fykh= :fykh " +
                db.dialect().forUpdate(),
            {{":fykh", m.fykh}, {":sfcykc", QStringLiteral("是")}});
        // No row means no card with this number.
        if (!card) return R::refuse(tr("没有此会员卡！"));
        if (card->value("gsbz").toString() == QStringLiteral("是"))
            return R::refuse(tr("此会员已挂失,不能消费！"));
        if (card->value("nlines").toLongLong() == 0)
            return R::refuse(reversal ? tr("没有冲正项目，不能冲正！") : tr("没有消费项目，不能收费！"));
        // The stored-value page charges what the lines come to, to the cent; the other pages may
        // charge an amount the operator typed.
        if (payment.mode == PaymentMode::StoredValue) {
            // dueOfLines rounds the database sum to the cent. For example, lines summing to 99.996
            // are due 100, so a stored-value payment of 99.99 is refused.
            const double due = dueOfLines(card->value("due"));
            if (!moneyEqual(payment.due, due))
                return R::refuse(
                    tr("储值卡收费的应收金额必须等于消费项目的合计：%1元").arg(shortestText(due)));
        }
        SettlementResult result;
        result.balanceBefore = card->value("kxhje").toDouble();
        // Checked here, inside the transaction that takes the money, so that two counters cannot
        // both spend the same balance.
        if (!reversal && moneyGreater(taken, result.balanceBefore))
            return R::refuse(tr("储值卡余额不足，请先充值，再消费"));
        // A sale takes taken off the balance and a reversal puts it back. For example, with a
        // balance of 200 and taken 80, the balance becomes 120 after a sale and 280 after a
        // reversal.
        const double balanceMove = reversal ? taken : -taken;
        result.balanceAfter = result.balanceBefore + balanceMove;

        // This one serial names the payment record, every copied detail line and the summary.
        result.pzhm = nextSerial(db, SerialKind::Consumption, session.operatorNumber, today);
        insertPaymentRecord(db,
                            {result.pzhm, m.fykh, m.fyxm, session.operatorCode, now, QStringLiteral("消费")},
                            reversal ? negated(payment) : payment);

        // A reversal copies each line's quantity and amount negated and writes 0 where a sale
        // copies xhcs. Lines are copied in iid order.
        const QString quantity = reversal ? "-sl,-hjje,0" : "sl,hjje,xhcs";
        db.exec(
            QString(
                "insert into fy_xhmxb(pzhm,%1) select :pzhm, :fykh, :fyxm,fydj,yhfs,cphm,ppxh,sslb,spbh,"
                "spmc,pyzjh,dj,zzl,zhdj,%2,cbje,ygxm,ygtcfs,ygtcbl,ygtcje,fkfs,czy,drq,sj,tsrq,sftsjl,sfcl "
                "from fy_xhmxlsb order by iid")
                .arg(QLatin1String(kConsumptionLineColumns), quantity),
            {{":pzhm", result.pzhm}, {":fykh", m.fykh}, {":fyxm", m.fyxm}});

        // The card's stored remainder bcyjedh goes into the calculation, and the session decides
        // whether points carry over.
        const auto points = pointsFor(amount, card->value("bcyjedh").toDouble(), session.moneyPerPoint,
                                      session.carryOver == QStringLiteral("是"), reversal);
        // A broken rate (kept from old data) would silently award no points; the walk-in card
        // keeps none anyway.
        if (!points && m.fykh != QLatin1String(kWalkInCard))
            return R::refuse(pointsRateRefusal(session.moneyPerPoint));
        // When no points move (only possible here for the walk-in card), 0 points are reported and
        // written.
        result.points = points ? double(points->points) : 0;
        const double sign = reversal ? -1 : 1;
        const Parts parts = partsOf(payment);
        ConsumptionSummary summary;
        summary.pzhm = result.pzhm;
        summary.fykh = m.fykh;
        summary.fyxm = m.fyxm;
        summary.cphm = m.cphm;
        summary.ppxh = m.ppxh;
        summary.yhfs = m.yhfs;
        summary.fydj = m.fydj;
        summary.ysje = sign * amount;
        summary.ssje = sign * amount;
        summary.fkfs = payment.modeName();
        summary.xsje = sign * parts.cash;
        summary.ckje = sign * parts.stored;
        summary.xykje = sign * parts.credit;
        summary.djjfkje = sign * parts.voucher;
        summary.sdjf = result.points;
        summary.drq = today;
        summary.sj = now;
        summary.bzsm = request.remark;
        summary.czy = session.operatorCode;
        summary.yye = result.balanceBefore;
        summary.xye = result.balanceAfter;
        insertConsumptionSummary(db, summary);

        // Without a points move, the remainder written back is the card's own, so it stays
        // unchanged.
        const double remainder = points ? double(points->remainder) : card->value("bcyjedh").toDouble();
        // Sold goods leave stock, reversed goods come back; only goods that keep stock.
        if (card->value("stocked").toLongLong() > 0)
            db.exec(
                QString("update fy_spmcszb set spsl=spsl %1 (select sum(l.sl) from fy_xhmxlsb l "
                        "where l.spmc=fy_spmcszb.spmc) where sfcykc= :sfcykc and spmc in (select spmc from "
                        "fy_xhmxlsb)")
                    .arg(reversal ? "+" : "-"),
                {{":sfcykc", QStringLiteral("是")}});

        // The spending accumulated on the card, as the update below leaves it (the same addition of
        // two doubles the store does), turns into cash once it reaches the scheme's threshold. A
        // reversal leaves an earlier conversion as it was.
        const double accumulated = card->value("ljxhje").toDouble() + sign * amount;
        // A conversion is possible only for a sale, and only on a card whose scheme description
        // contains 转换金额 and whose scheme row exists.
        std::optional<Conversion> conversion;
        if (!reversal && card->value("yhfssm").toString().contains(QStringLiteral("转换金额")) &&
            !card->value("scheme").isNull())
            conversion = conversionFor(accumulated, card->value("threshold").toDouble(),
                                       card->value("cash").toDouble());
        // The conversion record keeps the accumulated total it came from and the leftover below
        // one threshold in yxje.
        if (conversion) {
            db.exec("insert into fy_zdzjeb(fykh,fyxm,ljxhje,zhje,drq,yhfs,fydj,yxje) values(:fykh,:fyxm,"
                    ":ljxhje,:zhje,:drq,:yhfs,:fydj,:yxje)",
                    {{":fykh", m.fykh},
                     {":fyxm", m.fyxm},
                     {":ljxhje", accumulated},
                     {":zhje", conversion->cash},
                     {":drq", today},
                     {":yhfs", m.yhfs},
                     {":fydj", m.fydj},
                     {":yxje", double(conversion->remainder)}});
            result.converted = conversion->cash;
        }

        // The card's balance, points and spending in one update. The walk-in card never keeps a
        // balance or points.
        const bool walkIn = m.fykh == QLatin1String(kWalkInCard);
        // With a conversion, accumulated spending is replaced by the leftover; otherwise the
        // signed amount is added. For example, ljxhje 900, a sale of 350, threshold 500 and cash
        // 50 give 1250 accumulated, two thresholds, 100 added to the balance and ljxhje 250.
        const QString spending =
            conversion ? QStringLiteral("ljxhje= :ljxhje") : QStringLiteral("ljxhje=ljxhje+ :ljxhje");
        // For an ordinary card the balance grows by balanceMove plus the converted cash, and fyjf
        // and fyzjf both move by the points.
        db.exec(
            QString(
                walkIn
                    ? "update fy_khkhb set ckje=0,kxhje=0,fyjf=0,fyzjf=0,bcyjedh= :t0,%1 where fykh= :fykh "
                    : "update fy_khkhb set kxhje=kxhje+ :kxhje+ :zhje,bcyjedh= :t0,fyjf=fyjf+ :fyjf,"
                      "fyzjf=fyzjf+ :fyzjf,%1 where fykh= :fykh ")
                .arg(spending),
            walkIn ? Params{{":t0", remainder},
                            {":ljxhje", conversion ? double(conversion->remainder) : sign * amount},
                            {":fykh", m.fykh}}
                   : Params{{":kxhje", balanceMove},
                            {":zhje", result.converted},
                            {":t0", remainder},
                            {":fyjf", result.points},
                            {":fyzjf", result.points},
                            {":ljxhje", conversion ? double(conversion->remainder) : sign * amount},
                            {":fykh", m.fykh}});
        // For the walk-in card, the points and balance columns of its summary rows are zeroed too,
        // and the result reports 0 for both.
        if (walkIn) {
            db.exec("update fy_xhhzb set sdjf= :sdjf,yye= :yye,xye= :xye where fykh= :fykh ",
                    {{":sdjf", 0.0}, {":yye", 0.0}, {":xye", 0.0}, {":fykh", m.fykh}});
            result.balanceAfter = 0;
            result.points = 0;
        }

        // A checkout finishes the member's appointment; a reversal leaves it open.
        if (!request.appointment.isEmpty())
            db.exec("update x_yyb set sfjs= :sfjs where djh= :djh ",
                    {{":sfjs", reversal ? QStringLiteral("否") : QStringLiteral("是")},
                     {":djh", request.appointment}});

        // Emptying the item list is the last write inside the transaction, so a failed settlement
        // leaves the lines in place for another try.
        db.exec("delete from fy_xhmxlsb ");
        return result;
    });
    // The session's current appointment is cleared only after success and only when it is the one
    // just settled.
    if (out.ok() && !request.appointment.isEmpty() && session.currentAppointment == request.appointment)
        session.currentAppointment.clear();
    return out;
}

} // namespace

Outcome<SettlementResult> settleCheckout(Services& services, const SettlementRequest& request) {
    // Both directions need the same s_fyxh grant, which is checked before settle runs.
    if (auto refused = refusalWithoutGrant(services.session, "s_fyxh")) return *refused;
    return settle(services, request, Direction::Sale);
}

Outcome<SettlementResult> settleReversal(Services& services, const SettlementRequest& request) {
    if (auto refused = refusalWithoutGrant(services.session, "s_fyxh")) return *refused;
    return settle(services, request, Direction::Reversal);
}

// The rate must be finite, whole, at least 1 and at most 1e12, so the cast to long long is exact.
// For example, a sale of 57.5 with remainder 8 and N 10 gives a = 58 (half to even), s = 66, 6
// points with carry-over or 5 without (58/10), and a new remainder of 6.
std::optional<PointsMove> pointsFor(double amount, double remainder, double moneyPerPoint, bool carryOver,
                                    bool reversal) {
    if (!std::isfinite(moneyPerPoint) || moneyPerPoint < 1 || moneyPerPoint != std::floor(moneyPerPoint) ||
        moneyPerPoint > 1e12)
        return std::nullopt;
    const long long n = static_cast<long long>(moneyPerPoint);
    const long long a = roundHalfEven(amount);
    const long long s = reversal ? roundHalfEven(remainder) - a : roundHalfEven(remainder) + a;
    PointsMove move;
    // Reversal example: amount 23, remainder 4, N 10 gives s = -19, then -1 point with carry-over
    // (truncation toward zero) or -2 without (-23/10), and a remainder of -9, so remainders can
    // turn negative.
    move.points = carryOver ? s / n : (reversal ? -a : a) / n;
    move.remainder = s % n;
    return move;
}

// Example: accumulated 1250, threshold 500 and cash 50 give n = 2, cash 100 and a remainder of
// 250. Accumulated 499, or any negative total, gives n below 1 and no conversion.
std::optional<Conversion> conversionFor(double accumulated, double threshold, double cashPerThreshold) {
    const long long t = roundHalfEven(threshold);
    if (t <= 0) return std::nullopt;
    const long long l = roundHalfEven(accumulated);
    const long long n = l / t;
    if (n < 1) return std::nullopt;
    const double cash = cashPerThreshold * double(n);
    // A zero cash amount per threshold yields no conversion, so the spending keeps accumulating on
    // the card.
    if (moneyIsZero(cash)) return std::nullopt;
    return Conversion{cash, l % t};
}
