/*
 * Checks and carries out the return of a member card in two steps, and lists past returns.
 * checkCardReturn reads the card, verifies the password, refuses a walk-in or lost card, and
 * yields a CheckedCardReturn that includes the stored password hash. returnCard takes that result,
 * reads the row again locked for update, and refuses if the hash changed or the card became lost.
 * It then records the refund in `fy_tkb` and removes or closes everything that names the card.
 * cardReturns reads `fy_tkb` between two typed dates.
 */
#include "cards/lifecycle/card_return_ops.h"

#include <QCoreApplication>

#include "cards/lifecycle/card_loss_ops.h"
#include "core/date_text.h"
#include "core/grants.h"
#include "core/operation.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "platform/clock.h"
#include "platform/password_hash.h"
#include "platform/texts.h"

namespace {

bool passwordMatches(const QString& stored, const QString& typed) {
    // A card stored without a password matches only an empty typed password; otherwise
    // verifyPassword checks the typed text against the stored hash.
    if (stored.isEmpty()) return typed.isEmpty();
    return verifyPassword(stored, typed);
}

Refusal cardNotFound() {
    // The focus goes to the password field, since the number or the password may be wrong.
    return Refusal{tr("没有找到您需要的会员卡！"), "password", {}};
}
Refusal cardLost() {
    return Refusal{tr("此会员卡已挂失，不能进行操作了！"), "fykh", {}};
}

} // namespace

Outcome<std::optional<Row>> cardForReturn(Database& db, const QString& fykh, const QString& password) {
    using R = Outcome<std::optional<Row>>;
    const auto card = cardByNumber(db, fykh);
    if (!card) return R::refuse(card.message(), {}, tr("错误"));
    // An unknown card and a wrong password both give an empty optional, so the caller cannot tell
    // them apart.
    if (!card.value() || !passwordMatches(card.value()->value("fymm").toString(), password))
        return std::optional<Row>();
    return card.value();
}

Outcome<CheckedCardReturn> checkCardReturn(Services& services, const CardReturnRequest& request) {
    using R = Outcome<CheckedCardReturn>;
    if (request.fykh.isEmpty()) return R::refuse(tr("会员卡号不能为空！"), "fykh");
    if (const auto refusal = walkInCardRefusal(request.fykh, "fykh")) return *refusal;
    const auto card = cardForReturn(services.db, request.fykh, request.password);
    if (!card) return card.refusal();
    if (!card.value()) return cardNotFound();
    const auto lost = isCardLost(services.db, request.fykh);
    if (!lost) return lost.refusal();
    if (lost.value()) return cardLost();
    const Row& row = *card.value();
    // The amount shown to the operator is `kxhje` at check time; the hash lets returnCard detect a
    // password change in between.
    return CheckedCardReturn{request.fykh, row.value("fyxm").toString(), row.value("kxhje").toDouble(),
                             row.value("fymm").toString()};
}

Outcome<double> returnCard(Services& services, const CheckedCardReturn& checked) {
    // The grant is checked here, when writing, and not in checkCardReturn.
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    using R = Outcome<double>;
    if (const auto refusal = walkInCardRefusal(checked.fykh, "fykh")) return *refusal;
    Database& db = services.db;
    const Params card{{":fykh", checked.fykh}};
    return writeAll<double>(db, [&]() -> R {
        const auto row = db.row("select * from fy_khkhb where fykh= :fykh " + db.dialect().forUpdate(), card);
        // The card must still be the one whose password was verified before the question.
        if (!row || row->value("fymm").toString() != checked.passwordHash) return cardNotFound();
        const auto lost = isCardLost(db, checked.fykh);
        if (!lost) return lost.refusal();
        if (lost.value()) return cardLost();
        // The refund is taken from the locked row, not from the amount carried in `checked`.
        const double refund = row->value("kxhje").toDouble();
        db.exec("insert into fy_tkb(fykh,fyxm,tkje,tkrq,czy) values(:fykh,:fyxm,:tkje,:tkrq,:czy)",
                {{":fykh", checked.fykh},
                 {":fyxm", row->value("fyxm")},
                 {":tkje", refund},
                 {":tkrq", services.clock.today()},
                 {":czy", services.session.operatorCode}});
        // The loss record, count items and reminders are deleted before the card row itself is
        // deleted.
        db.exec("delete from fy_gsb where fykh= :fykh ", card);
        db.exec("delete from fy_csxhxmb_bak where fykh= :fykh ", card);
        // Reminders and open appointments of a returned card would otherwise call up a member who
        // is gone, and pass to whoever is given the number next.
        db.exec("delete from fy_fydqtsxmb where fykh= :fykh ", card);
        // Open appointments are marked finished rather than deleted; rows already marked "是" are
        // not touched.
        db.exec("update x_yyb set sfjs= :sfjs where khkh= :fykh and (sfjs is null or sfjs<> :sfjs) ",
                {{":fykh", checked.fykh}, {":sfjs", QStringLiteral("是")}});
        db.exec("delete from fy_khkhb where fykh= :fykh ", card);
        return refund;
    });
}

Outcome<QList<Row>> cardReturns(Database& db, const QString& from, const QString& to) {
    using R = Outcome<QList<Row>>;
    // Both dates are required, and the focus goes to the first empty one.
    if (from.isEmpty() || to.isEmpty())
        return R::refuse(tr("日期不能为空！"), from.isEmpty() ? "from" : "to");
    const QDate first = parseTypedDate(from);
    if (!first.isValid()) return R::refuse(tr("日期不是有效的日期：") + from, "from");
    const QDate last = parseTypedDate(to);
    if (!last.isValid()) return R::refuse(tr("日期不是有效的日期：") + to, "to");
    // Both ends of the range are inclusive, and rows are sorted by return date, then by card
    // number.
    return readList(db, "select * from fy_tkb where tkrq>= :rq0 and tkrq<= :rq1 order by tkrq,fykh ",
                    {{":rq0", first}, {":rq1", last}});
}
