/*
 * Reads a member card row into the shared member form's fields and writes edited fields back.
 * loadMemberFields turns amounts into shortest text and dates into yyyy-MM-dd, and leaves the
 * password fields empty. updateMember checks the grant, required fields, lengths, the validity
 * date and the birthday format, and hashes any new password. Then, inside writeAll, it looks up
 * the level's discount, updates the card row, and finally sets or clears the password.
 */
#include "cards/manage/member_edit_ops.h"

#include <QCoreApplication>

#include "core/date_text.h"
#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "platform/database.h"
#include "platform/password_hash.h"
#include "platform/pinyin.h"
#include "platform/texts.h"

namespace {

// A null or invalid database date becomes an empty string, which loadMemberFields reads as no
// validity date.
QString dateText(const QVariant& v) {
    const QDate d = dbDate(v);
    return d.isValid() ? d.toString("yyyy-MM-dd") : QString();
}

} // namespace

Outcome<MemberFields> loadMemberFields(Database& db, const QString& fykh) {
    try {
        const auto row = db.row("select * from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}});
        if (!row) return Outcome<MemberFields>::refuse(tr("没有找到此会员卡号！"), member_field::kCard);
        const Row& r = *row;
        MemberFields f;
        f.fykh = r.value("fykh").toString();
        f.fyxm = r.value("fyxm").toString();
        f.fydj = r.value("fydj").toString();
        f.yhfs = r.value("yhfs").toString();
        f.ckje = shortestText(r.value("ckje").toDouble());
        f.kxhje = shortestText(r.value("kxhje").toDouble());
        f.fyjf = shortestText(r.value("fyjf").toDouble());
        f.yxrq = dateText(r.value("yxrq"));
        // hasValidity follows only from whether a valid date was stored.
        f.hasValidity = !f.yxrq.isEmpty();
        f.bzsm = r.value("bzsm").toString();
        f.cphm = r.value("cphm").toString();
        f.csrq = r.value("csrq").toString();
        f.dwzy = r.value("dwzy").toString();
        f.lxdh = r.value("lxdh").toString();
        f.email = r.value("email").toString();
        f.ppxh = r.value("ppxh").toString();
        f.lxdz = r.value("lxdz").toString();
        f.qtxx = r.value("qtxx").toString();
        f.drq = dateText(r.value("drq"));
        return f;
    } catch (const DbError& e) {
        // A database error becomes a refusal that names no field.
        return Outcome<MemberFields>::refuse(e.message());
    }
}

Outcome<> updateMember(Services& services, const MemberFields& typed) {
    // Without the s_fygl grant, no other check runs.
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    using namespace member_field;
    const MemberFields f = normalizedMemberFields(typed);
    if (f.fykh.isEmpty()) return Outcome<>::refuse(tr("会员卡号不能为空！"), kCard);
    if (f.fydj.isEmpty()) return Outcome<>::refuse(tr("会员等级不能为空！"), kLevel);
    // Only unequal fields are refused. Two empty fields pass and leave the stored password as it
    // is.
    if (f.password != f.confirmation) return Outcome<>::refuse(tr("会员密码和确认密码不能为空！"), kPassword);
    if (const auto tooLong = fieldLengthRefusal(f)) return *tooLong;
    QDate validUntil;
    // Without validity, validUntil stays a default QDate and is bound to yxrq as it is.
    if (f.hasValidity) {
        validUntil = parseTypedDate(f.yxrq);
        if (!validUntil.isValid())
            return Outcome<>::refuse(tr("有效日期不是有效的日期：") + f.yxrq, kValidity);
    }
    if (!birthdayFormatOk(f.csrq)) return Outcome<>::refuse(birthdayFormatMessage(), kBirthday);
    // The slow hash is made before the write lock is taken.
    const QString newHash = f.password.isEmpty() ? QString() : hashPassword(f.password);
    Database& db = services.db;
    return writeAll<Done>(
        db,
        [&]() -> Outcome<Done> {
            const QVariant discount =
                db.scalar("select fwzk from fy_zzszb where jbmc= :jbmc ", {{":jbmc", f.fydj}});
            // A level missing from fy_zzszb is refused before any update statement runs.
            if (discount.isNull()) return Outcome<>::refuse(tr("会员等级不能为空！"), kLevel);
            const Params p{{":fyxm", f.fyxm},     {":pyzjh", personNameInitials(f.fyxm)},
                           {":fydj", f.fydj},     {":fyzk", discount.toDouble()},
                           {":yhfs", f.yhfs},     {":yhfssm", schemeNote(db, f.yhfs)},
                           {":yxrq", validUntil}, {":bzsm", f.bzsm},
                           {":cphm", f.cphm},     {":csrq", f.csrq},
                           {":dwzy", f.dwzy},     {":lxdh", f.lxdh},
                           {":email", f.email},   {":ppxh", f.ppxh},
                           {":lxdz", f.lxdz},     {":qtxx", f.qtxx},
                           {":fykh", f.fykh}};
            const int changed =
                db.execAffected("update fy_khkhb set fyxm= :fyxm,pyzjh= :pyzjh,fydj= :fydj,fyzk= "
                                ":fyzk,yhfs= :yhfs,yhfssm= :yhfssm,"
                                "yxrq= :yxrq,bzsm= :bzsm,cphm= :cphm,csrq= :csrq,dwzy= "
                                ":dwzy,lxdh= :lxdh,email= :email,ppxh= :ppxh,"
                                "lxdz= :lxdz,qtxx= :qtxx where fykh= :fykh ",
                                p);
            // Zero affected rows means no card has this number, and the refusal comes before any
            // password change. When clearPassword is set, the column becomes an empty string even
            // if a new password was typed; otherwise only a non-empty newHash is written.
            if (changed == 0) return Outcome<>::refuse(tr("没有找到此会员卡号！"), kCard);
            // Empty fields keep the password: the stored hash cannot be shown, so they start empty.
            // Dropping it is a deliberate choice of its own.
            if (f.clearPassword)
                db.exec("update fy_khkhb set fymm= :fymm where fykh= :fykh ",
                        {{":fymm", QString("")}, {":fykh", f.fykh}});
            else if (!newHash.isEmpty())
                db.exec("update fy_khkhb set fymm= :fymm where fykh= :fykh ",
                        {{":fymm", newHash}, {":fykh", f.fykh}});
            return Done{};
        },
        dbErrorMessage);
}
