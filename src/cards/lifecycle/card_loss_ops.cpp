/*
 * Reports and cancels the loss of a card through its `fy_gsb` record. Each operation first needs
 * the "s_fygl" grant. checkedCard then refuses the walk-in card, an unknown number or a wrong
 * password, and only after that do the writes run inside writeAll. isCardLost reads `gsbz` and is
 * also called by the return and replacement operations.
 */
#include "cards/lifecycle/card_loss_ops.h"

#include <QCoreApplication>

#include "core/grants.h"
#include "core/operation.h"
#include "platform/clock.h"
#include "platform/texts.h"

namespace {

// The card row behind a number and password, or the refusal the loss windows show for a wrong one.
Outcome<Row> checkedCard(Services& s, const MemberPasswordCheck& check, const LossRequest& r) {
    if (const auto refusal = walkInCardRefusal(r.fykh, "fykh")) return *refusal;
    const auto card = cardByNumber(s.db, r.fykh);
    // A failed read of the card is passed on as it is.
    if (!card) return card.refusal();
    const auto accepted = check.accepts(s.db, r.fykh, r.password);
    if (!accepted) return accepted.refusal();
    // The refusal's field picks the focus. An unknown number puts it on "fykh"; a known card with
    // a rejected password puts it on "password".
    if (!card.value() || !accepted.value())
        return Outcome<Row>::refuse(tr("密码输入不对或卡号输入不对！"), card.value() ? "password" : "fykh");
    return *card.value();
}

} // namespace

std::optional<Refusal> walkInCardRefusal(const QString& fykh, const QString& field) {
    if (fykh != QLatin1String(kWalkInCard)) return std::nullopt;
    return Refusal{tr("系统默认数据,不能修改！"), field, {}};
}

Outcome<bool> isCardLost(Database& db, const QString& fykh) {
    try {
        const auto record = db.row("select * from fy_gsb where fykh= :fykh ", {{":fykh", fykh}});
        // Only the exact value "是" counts as lost. A missing row, "否" or any other value is not
        // lost.
        return record && record->value("gsbz").toString() == QStringLiteral("是");
    } catch (const DbError& e) {
        // A database error becomes a refusal with no field and the caption "错误".
        return Outcome<bool>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<> reportCardLost(Services& services, const MemberPasswordCheck& check, const LossRequest& request) {
    // The grant is checked before anything is read.
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    const auto card = checkedCard(services, check, request);
    if (!card) return card.refusal();
    Database& db = services.db;
    const QDate today = services.clock.today();
    return writeAll<Done>(db, [&]() -> Outcome<> {
        // The update runs first. A count of 0 means the card has no loss row, and the insert
        // creates one with the member's name from the card row.
        const int updated =
            db.execAffected("update fy_gsb set  gsbz= :gsbz,gsrq= :gsrq where fykh= :fykh ",
                            {{":gsbz", QStringLiteral("是")}, {":gsrq", today}, {":fykh", request.fykh}});
        // A card whose loss record is missing would otherwise stay usable after "会员挂失成功！".
        if (updated == 0)
            db.exec("insert into fy_gsb(fykh,fyxm,gsbz,gsrq) values(:fykh,:fyxm,:gsbz,:gsrq )",
                    {{":fykh", request.fykh},
                     {":fyxm", card->value("fyxm")},
                     {":gsbz", QStringLiteral("是")},
                     {":gsrq", today}});
        return Done{};
    });
}

Outcome<> cancelCardLoss(Services& services, const MemberPasswordCheck& check, const LossRequest& request) {
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    const auto card = checkedCard(services, check, request);
    if (!card) return card.refusal();
    Database& db = services.db;
    return writeAll<Done>(db, [&]() -> Outcome<> {
        // The lost state is read inside the write, so the refusal below reflects the row that is
        // updated.
        const auto lost = isCardLost(db, request.fykh);
        if (!lost) return lost.refusal();
        // A card without a loss record is refused here as well, with the focus on the card number.
        if (!lost.value()) return Outcome<>::refuse(tr("此会员还没有挂失！"), "fykh");
        // The row is kept rather than deleted: `gsbz` becomes "否" and `gsrq` is bound to an empty
        // QDate.
        db.exec("update fy_gsb set  gsbz= :gsbz,gsrq= :gsrq where fykh= :fykh ",
                {{":gsbz", QStringLiteral("否")}, {":gsrq", QDate()}, {":fykh", request.fykh}});
        return Done{};
    });
}
