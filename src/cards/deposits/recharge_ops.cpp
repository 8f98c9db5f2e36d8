/*
 * Rules and writes for recharging a member card. `cardOperationRefusal` checks the card,
 * `creditedForCharge` turns an amount charged into an amount credited, and `checkRecharge`
 * validates the typed amounts. `rechargeCard` checks the grant and the payment. Then, inside
 * `writeAll`, it re-checks the card, locks and reads the balance, raises it, and writes the
 * payment and deposit records under one new serial. `rechargePreviewReceipt` and `rechargeQuery`
 * read only.
 */
#include "cards/deposits/recharge_ops.h"

#include <QCoreApplication>

#include "cards/lifecycle/card_loss_ops.h"
#include "core/date_text.h"
#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/serials.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/pinyin.h"
#include "platform/texts.h"

namespace {

double sumOf(Database& db, const QString& sql, const Params& params) {
    const QVariant v = db.scalar(sql, params);
    // A sum over no rows comes back null and counts as 0.
    return v.isNull() ? 0 : v.toDouble();
}

} // namespace

QString walkInRechargeMessage() {
    return tr("此会员不能续费！");
}

std::optional<Refusal> cardOperationRefusal(Database& db, const QString& fykh, const QString& walkInMessage) {
    // The walk-in card is refused before any query runs.
    if (walkInCardRefusal(fykh)) return Refusal{walkInMessage, "fykh", {}};
    if (!db.exists("select fykh from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}}))
        return Refusal{tr("没有找到此会员卡！"), "fykh", {}};
    const Outcome<bool> lost = isCardLost(db, fykh);
    // A failure to read the loss state is passed on as the refusal.
    if (!lost) return lost.refusal();
    if (lost.value()) return Refusal{tr("此会员卡已挂失，不能进行其它操作了！"), "fykh", {}};
    return std::nullopt;
}

std::optional<QString> creditedForCharge(Database& db, const QString& scheme, const QString& charged) {
    const auto amount = parseMoney(charged.trimmed(), MoneySign::Any);
    if (!amount) return std::nullopt;
    // The scalar is null when the scheme has no row, for example an empty or unknown scheme name.
    const QVariant ratio = db.scalar("select ckyhl from fy_yhfsszb where yhmc= :yhmc ", {{":yhmc", scheme}});
    // Credited to the cent, rounded as every printed amount is: a ratio of 1.2 on 82.59 would
    // otherwise offer 99.108, which no money field accepts.
    const double credited = ratio.isNull() ? 0 : roundToPlaces(*amount * ratio.toDouble(), 2);
    // No scheme, an unknown scheme or a ratio of 0 credits what was paid.
    return moneyIsZero(credited) ? shortestText(*amount) : shortestText(credited);
}

Outcome<CheckedRecharge> checkRecharge(const RechargeEntry& e, const QString& chargedCaption) {
    using R = Outcome<CheckedRecharge>;
    // The checks run in a fixed order: card, then amount charged (empty, not money, not above 0),
    // then amount credited. The first failure names its field.
    if (e.fykh.trimmed().isEmpty()) return R::refuse(tr("会员卡不能为空！"), "fykh");
    const QString charged = e.charged.trimmed();
    const QString caption = chargedCaption.isEmpty() ? tr("收费金额") : chargedCaption;
    if (charged.isEmpty()) return R::refuse(tr("续费金额不能为空！"), "charged");
    const auto paid = parseMoney(charged, MoneySign::Any);
    if (!paid) return R::refuse(moneyRefusal(caption, charged), "charged");
    if (!moneyGreater(*paid, 0)) return R::refuse(tr("%1必须大于0！").arg(caption), "charged");
    // A blank credited amount falls back to the amount charged. For example, charged "100" with
    // credited blank gives a `creditedText` of "100".
    const QString creditedText = e.credited.trimmed().isEmpty() ? charged : e.credited.trimmed();
    const auto credited = parseMoney(creditedText, MoneySign::Any);
    if (!credited) return R::refuse(moneyRefusal(tr("实际续费"), creditedText), "credited");
    if (!moneyGreater(*credited, 0)) return R::refuse(tr("实际续费金额必须大于0！"), "credited");
    return CheckedRecharge{*paid, *credited, creditedText};
}

Outcome<RechargeResult> rechargeCard(Services& services, const RechargeRequest& request) {
    // The grant is checked before any amount is parsed.
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    using R = Outcome<RechargeResult>;
    // The amount paid is the charge window's amount due: name it as the operator sees it there.
    const Outcome<CheckedRecharge> checked = checkRecharge(
        {request.fykh, request.payment.dueText.isEmpty() ? "0" : request.payment.dueText, request.credited},
        tr("应收金额"));
    if (!checked) return checked.refusal();
    if (const auto problem = paymentProblem(request.payment)) return R::refuse(*problem);
    // What is recorded as paid is the amount the question showed.
    if (!moneyEqual(checked->charged, request.payment.due))
        return R::refuse(tr("应收金额与付款金额不一致！"));
    // Money paid onto the card cannot come from the card itself.
    if (!moneyIsZero(storedValueTaken(request.payment))) return R::refuse(tr("续费不能使用储值卡付款！"));
    const double credited = checked->credited;
    const QString fykh = request.fykh.trimmed();
    const QDateTime now = services.clock.now();
    const QString czy = services.session.operatorCode;
    Database& db = services.db;

    return writeAll<RechargeResult>(db, [&]() -> R {
        // The card is checked again inside the transaction, so a card lost or removed after the
        // window opened is still refused.
        if (const auto refusal = cardOperationRefusal(db, fykh, walkInRechargeMessage())) return *refusal;
        // The row must exist, because the check just above refused a missing card. `forUpdate`
        // locks it, so the balance read here is the one the update raises.
        const Row card =
            *db.row("select fykh,fyxm,yhfs,yhfssm,fydj,kxhje,cphm,ppxh from fy_khkhb where fykh= :fykh " +
                        db.dialect().forUpdate(),
                    {{":fykh", fykh}});
        const double before = card.value("kxhje").toDouble();
        // The cap is checked before the update and the record inserts in this step.
        if (moneyGreater(before + credited, kMaxMoney))
            return R::refuse(tr("充值后卡内余额不能超过%1！").arg(maxMoneyText()), "credited");
        const QString serial =
            nextSerial(db, SerialKind::Recharge, services.session.operatorNumber, now.date());
        // The balance is raised in SQL, by adding to the stored value rather than writing `before`
        // plus `credited`.
        db.exec("update fy_khkhb set kxhje=kxhje+ :kxhje  where fykh= :fykh ",
                {{":kxhje", credited}, {":fykh", fykh}});
        const QString fyxm = card.value("fyxm").toString();
        insertPaymentRecord(db, {serial, fykh, fyxm, czy, now, QStringLiteral("充值")}, request.payment);
        // The deposit record stores what was paid (the amount due), what was credited, and the
        // balance before and after.
        insertDepositRecord(db, {serial, fykh, fyxm, card.value("yhfs").toString(),
                                 card.value("yhfssm").toString(), card.value("fydj").toString(), czy,
                                 request.remark, QStringLiteral("储值卡充值"), request.payment.modeName(),
                                 card.value("cphm").toString(), card.value("ppxh").toString(), now,
                                 request.payment.due, credited, before, before + credited});
        return RechargeResult{serial, before, before + credited};
    });
}

Outcome<ReportDocument> rechargePreviewReceipt(Services& services, const QString& fykh, double credited,
                                               const QString& amountLabel) {
    try {
        const auto card =
            services.db.row("select fykh,fyxm,kxhje from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}});
        if (!card) return Outcome<ReportDocument>::refuse(tr("没有找到此会员卡！"));
        DepositReceiptData d;
        // This is the same serial call `rechargeCard` makes, but here it runs outside a
        // transaction, so the number a later commit receives can differ.
        d.serial = nextSerial(services.db, SerialKind::Recharge, services.session.operatorNumber,
                              services.clock.today());
        d.fykh = fykh;
        d.fyxm = card->value("fyxm").toString();
        d.date = services.clock.today();
        d.amountLabel = amountLabel;
        d.amount = credited;
        d.before = card->value("kxhje").toDouble();
        // For example, a balance of 50 with 120 credited shows 170 after.
        d.after = d.before + credited;
        return depositReceipt(services.session, d);
    } catch (const DbError& e) {
        return Outcome<ReportDocument>::refuse(e.message());
    }
}

Outcome<RechargeQueryResult> rechargeQuery(Database& db, const RechargeQuery& q) {
    using R = Outcome<RechargeQueryResult>;
    // The card number is matched as a prefix, and backslash is declared as the LIKE escape
    // character.
    QString where = "fykh like :fykh escape '\\'";
    Params params{{":fykh", likePrefix(q.fykh.trimmed())}};
    // Each bound adds its condition and parameter only for a valid typed date. A blank date adds
    // nothing. An invalid date returns a refusal that names "from" or "to" for focus.
    const auto bound = [&](const QString& text, const char* field, const QString& condition,
                           const char* name) {
        if (text.trimmed().isEmpty()) return std::optional<Refusal>();
        const QDate date = parseTypedDate(text);
        if (!date.isValid())
            return std::optional<Refusal>(Refusal{tr("%1不是有效的日期！").arg(text.trimmed()), field, {}});
        where += condition;
        params.insert(name, date);
        return std::optional<Refusal>();
    };
    // The start date is checked before the end date, so the start date's error is reported first.
    if (const auto r = bound(q.from, "from", " and jfrq>= :jfrq0 ", ":jfrq0")) return *r;
    if (const auto r = bound(q.to, "to", " and jfrq<= :jfrq1 ", ":jfrq1")) return *r;

    RechargeQueryResult out;
    out.list.columns = "iid,fykh,fyxm,yhfs,fydj,ckje,kxhje,jfsj,ckbz,czy,bzsm";
    out.list.table = "fy_czb";
    out.list.where = where;
    out.list.params = params;
    try {
        const auto sums =
            db.row("select sum(ckje) as expr1001,sum(kxhje) as expr1002 from fy_czb where " + where, params);
        out.totals.paid = sums ? sums->value("expr1001").toDouble() : 0;
        out.totals.spendable = sums ? sums->value("expr1002").toDouble() : 0;
        // Each kind total copies the shared parameters and adds its own, leaving `params` as the
        // list uses them.
        Params kind = params;
        kind.insert(":ckbz", QStringLiteral("办卡充值"));
        out.totals.cardIssue =
            sumOf(db, "select sum(ckje) as expr1001 from fy_czb where " + where + " and ckbz= :ckbz ", kind);
        Params direct = params;
        direct.insert(":t1", QStringLiteral("储值卡充值"));
        direct.insert(":t2", QStringLiteral("计次充值"));
        out.totals.direct = sumOf(
            db, "select sum(ckje) as expr1001 from fy_czb where " + where + " and (ckbz= :t1 or ckbz= :t2) ",
            direct);
    } catch (const DbError& e) {
        // A failed total refuses the whole query, with the caption "错误".
        return R::refuse(e.message(), {}, QObject::tr("错误"));
    }
    return out;
}
