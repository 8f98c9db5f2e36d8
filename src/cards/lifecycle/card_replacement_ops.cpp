#include "cards/lifecycle/card_replacement_ops.h"

#include <QCoreApplication>
#include <algorithm>

#include "cards/issue/card_issue_ops.h"
#include "cards/lifecycle/card_loss_ops.h"
#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/schema.h"
#include "platform/clock.h"
#include "platform/password_hash.h"
#include "platform/texts.h"

namespace {

using namespace replacement_field;

// The checks that only read, in the order the operator meets them. Run once before the password
// is verified and again inside the transaction, so nothing changed in between.
std::optional<Refusal> stateRefusal(Database& db, const CardReplacement& r) {
    if (cardExists(db, r.newFykh)) return Refusal{tr("输入的新卡号在会员卡表中已经存在！"), kNewCard, {}};
    const auto lost = isCardLost(db, r.oldFykh);
    if (!lost) return lost.refusal();
    if (!lost.value()) return Refusal{tr("此会员卡还没有挂失，不能进行操作了！"), kOldCard, {}};
    return std::nullopt;
}

Refusal wrongOldCard() {
    return Refusal{tr(" 原会员卡号和密码输入不对！"), kOldPassword, {}};
}

// Count items are one row per card and service: an item the new number already holds takes the
// old card's uses and payments; any other item is renamed. Returns the uses the card gains from
// items that were already under the new number, which become the card's too.
double moveCountItems(Database& db, const QString& from, const QString& to) {
    const double absorbed =
        db.scalar("select sum(kycs) as expr1001 from fy_csxhxmb_bak where fykh= :fykh ", {{":fykh", to}})
            .toDouble();
    const QList<Row> items =
        db.rows("select * from fy_csxhxmb_bak where fykh= :fykh order by iid ", {{":fykh", from}});
    for (const Row& item : items) {
        const QString service = item.value("fwmc").toString();
        const auto existing =
            db.row("select * from fy_csxhxmb_bak where fykh= :fykh and fwmc= :fwmc order by iid ",
                   {{":fykh", to}, {":fwmc", service}});
        if (!existing) {
            db.exec("update fy_csxhxmb_bak set fykh= :to where iid= :iid ",
                    {{":to", to}, {":iid", item.value("iid")}});
            continue;
        }
        const QDate latest = std::max(dbDate(item.value("jfrq")), dbDate(existing->value("jfrq")));
        db.exec("update fy_csxhxmb_bak set kycs=kycs+ :kycs,bcjf=bcjf+ :bcjf,jfrq= :jfrq,fyxm= :fyxm where "
                "iid= :iid ",
                {{":kycs", item.value("kycs").toDouble()},
                 {":bcjf", item.value("bcjf").toDouble()},
                 {":jfrq", latest},
                 {":fyxm", item.value("fyxm")},
                 {":iid", existing->value("iid")}});
        db.exec("delete from fy_csxhxmb_bak where iid= :iid ", {{":iid", item.value("iid")}});
    }
    return absorbed;
}

} // namespace

Outcome<QString> replaceCard(Services& services, const MemberPasswordCheck& check, const CardReplacement& r) {
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    using R = Outcome<QString>;
    if (r.oldFykh.isEmpty()) return R::refuse(tr("原会员卡号不能为空！"), kOldCard);
    if (r.newFykh.isEmpty()) return R::refuse(tr("现会员卡号不能为空！"), kNewCard);
    if (r.newPassword != r.confirmation) return R::refuse(tr("现会员密码和确认密码不一样！"), kNewPassword);
    const int width = schema::columnWidth("fy_khkhb", "fykh");
    if (width > 0 && r.newFykh.size() > width)
        return R::refuse(tr("%1不能超过%2个字符！").arg(tr("现会员卡号")).arg(width), kNewCard);
    if (const auto refusal = walkInCardRefusal(r.oldFykh, kOldCard)) return *refusal;
    Database& db = services.db;

    QString verifiedHash;
    try {
        if (const auto refusal = stateRefusal(db, r)) return *refusal;
        const auto card = db.row("select * from fy_khkhb where fykh= :fykh ", {{":fykh", r.oldFykh}});
        if (!card) return wrongOldCard();
        const auto accepted = check.accepts(db, r.oldFykh, r.oldPassword);
        if (!accepted) return accepted.refusal();
        if (!accepted.value()) return wrongOldCard();
        verifiedHash = card->value("fymm").toString();
    } catch (const DbError& e) {
        return R::refuse(e.message(), {}, tr("错误"));
    }
    // Hashing is slow: it is done before the transaction starts.
    const QString newHash = hashPassword(r.newPassword);
    const QDate today = services.clock.today();

    return writeAll<QString>(db, [&]() -> R {
        if (const auto refusal = stateRefusal(db, r)) return *refusal;
        const auto card = db.row("select * from fy_khkhb where fykh= :fykh " + db.dialect().forUpdate(),
                                 {{":fykh", r.oldFykh}});
        // The password verified above must still be the card's.
        if (!card || card->value("fymm").toString() != verifiedHash) return wrongOldCard();
        const QVariant name = card->value("fyxm");

        db.exec("insert into fy_hkb(fykh,fyxm,xfykh,yckje,ykxhje,yljxhje,yfyjf,hkrq) "
                "values(:fykh,:fyxm,:xfykh,:yckje,:ykxhje,:yljxhje,:yfyjf,:hkrq)",
                {{":fykh", r.oldFykh},
                 {":fyxm", name},
                 {":xfykh", r.newFykh},
                 {":yckje", card->value("ckje").toDouble()},
                 {":ykxhje", card->value("kxhje").toDouble()},
                 {":yljxhje", card->value("ljxhje").toDouble()},
                 {":yfyjf", card->value("fyjf").toDouble()},
                 {":hkrq", today}});
        db.exec("update fy_khkhb set fykh= :xfykh,fymm= :fymm where fykh= :fykh ",
                {{":xfykh", r.newFykh}, {":fymm", newHash}, {":fykh", r.oldFykh}});

        // The member's prepaid uses, reminders and open appointments follow the card: left under
        // the old number they would be lost to the member and handed to whoever gets it next.
        const double absorbed = moveCountItems(db, r.oldFykh, r.newFykh);
        if (!moneyIsZero(absorbed))
            db.exec("update fy_khkhb set ycs=ycs+ :ycs where fykh= :fykh ",
                    {{":ycs", absorbed}, {":fykh", r.newFykh}});
        db.exec("update fy_fydqtsxmb set fykh= :xfykh where fykh= :fykh ",
                {{":xfykh", r.newFykh}, {":fykh", r.oldFykh}});
        db.exec("update x_yyb set khkh= :xfykh where khkh= :fykh and (sfjs is null or sfjs<> :sfjs) ",
                {{":xfykh", r.newFykh}, {":fykh", r.oldFykh}, {":sfjs", QStringLiteral("是")}});

        db.exec("delete from fy_gsb where fykh= :fykh ", {{":fykh", r.oldFykh}});
        // A loss record left behind under the new number would leave the card with two.
        db.exec("delete from fy_gsb where fykh= :fykh ", {{":fykh", r.newFykh}});
        db.exec("insert into fy_gsb(fykh,fyxm,gsbz,gsrq) values(:fykh,:fyxm,:gsbz,:gsrq )",
                {{":fykh", r.newFykh}, {":fyxm", name}, {":gsbz", QStringLiteral("否")}, {":gsrq", today}});
        return r.newFykh;
    });
}
