/*
 * Validates and writes the card levels of fy_zzszb and the offer schemes of fy_yhfsszb, both keyed
 * by name. It also turns stored rows back into the text requests the dialogs edit. Each save and
 * delete checks the s_fyksz grant and refuses the system row before anything is written inside
 * writeAll. A save updates the row whose name already exists and inserts otherwise, so a changed
 * name adds a new row rather than renaming. A deposit offer of ratio exactly 1 is stored as the
 * no-offer kind and reopens as a deposit offer.
 */
#include "basicdata/levels_ops.h"

#include "core/grants.h"
#include "core/money.h"

using namespace basicdata;

// Level names, scheme names and kinds are stored and compared: plain literals, never translated.

QString systemLevelName() {
    return QStringLiteral("无卡客户");
}
QString systemSchemeName() {
    return QStringLiteral("无优惠");
}
QString systemRowMessage() {
    // Unlike the stored names around it, this text is only shown to the operator, so it goes
    // through tr.
    return tr("系统默认值，不能修改！");
}
QString depositKind() {
    return QStringLiteral("存款优惠");
}
QString conversionKind() {
    return QStringLiteral("消费金额转现金");
}
QString noOfferKind() {
    return QStringLiteral("无优惠");
}

Outcome<QList<Row>> levelRows(Database& db) {
    return readList(db, "select * from fy_zzszb order by iid ");
}
Outcome<QList<Row>> schemeRows(Database& db) {
    return readList(db, "select * from fy_yhfsszb order by iid ");
}

Outcome<Done> checkLevelEditable(const QString& jbmc) {
    if (jbmc == systemLevelName()) return Outcome<Done>::refuse(systemRowMessage());
    return Done{};
}

Outcome<Done> checkSchemeEditable(const QString& yhmc) {
    if (yhmc == systemSchemeName()) return Outcome<Done>::refuse(systemRowMessage());
    return Done{};
}

// Stored numbers come back as text through shortestText so the dialog can edit them. Points bounds
// left blank were saved as 0, so they reopen holding the text of 0 rather than empty.
LevelRequest levelForEdit(const Row& r) {
    return {r.value("jbmc").toString(), shortestText(r.value("fwzk").toDouble()),
            shortestText(r.value("cpzk").toDouble()), shortestText(r.value("jfstart").toDouble()),
            shortestText(r.value("jfend").toDouble())};
}

Outcome<Saved> saveLevel(Services& services, const LevelRequest& r) {
    // The grant is checked before any field, so an operator without s_fyksz gets that refusal even
    // for an empty form.
    if (auto refused = refusalWithoutGrant(services.session, "s_fyksz")) return *refused;
    Database& db = services.db;
    // Blank checks run before any parsing, so an empty field gets its "cannot be empty" message
    // rather than the number message.
    if (blank(r.jbmc)) return Outcome<Saved>::refuse(tr("会员卡级别不能为空！"), "jbmc");
    if (blank(r.fwzk)) return Outcome<Saved>::refuse(tr("服务折扣不能为空！"), "fwzk");
    if (blank(r.cpzk)) return Outcome<Saved>::refuse(tr("产品折扣不能为空！"), "cpzk");
    // Typing the walk-in level's name into "添加" must not rewrite the system row either.
    if (auto guard = checkLevelEditable(r.jbmc); !guard.ok()) return Outcome<Saved>(guard.refusal());
    double fwzk = 0, cpzk = 0, jfstart = 0, jfend = 0;
    if (auto bad = readNumber(r.fwzk, tr("服务折扣"), "fwzk", &fwzk)) return *bad;
    if (auto bad = readNumber(r.cpzk, tr("产品折扣"), "cpzk", &cpzk)) return *bad;
    // The points range is optional: a blank bound is never parsed and is written as 0.
    if (!blank(r.jfstart))
        if (auto bad = readNumber(r.jfstart, tr("积分区间"), "jfstart", &jfstart)) return *bad;
    if (!blank(r.jfend))
        if (auto bad = readNumber(r.jfend, tr("积分区间"), "jfend", &jfend)) return *bad;
    const Params p{
        {":jbmc", r.jbmc}, {":fwzk", fwzk}, {":cpzk", cpzk}, {":jfstart", jfstart}, {":jfend", jfend}};
    // The count query and the write run inside one writeAll call. A count above zero means the
    // name exists and the row is updated. Only that case reports "修改成功！"; an insert returns no
    // message.
    return writeAll<Saved>(db, [&]() -> Outcome<Saved> {
        if (db.scalar("select count(*) as expr1001 from fy_zzszb where jbmc= :jbmc ", {{":jbmc", r.jbmc}})
                .toInt() > 0) {
            db.exec("update fy_zzszb set fwzk= :fwzk,cpzk= :cpzk,jfstart= :jfstart,jfend= :jfend where jbmc= "
                    ":jbmc ",
                    p);
            return Saved{true, tr("修改成功！")};
        }
        db.exec(
            "insert into fy_zzszb(jbmc,fwzk,cpzk,jfstart,jfend) values(:jbmc,:fwzk,:cpzk,:jfstart,:jfend)",
            p);
        return Saved{false, {}};
    });
}

QString deleteLevelQuestion(const QString& jbmc) {
    return tr("您确定要删除会员卡级别为：") + jbmc + tr("记录吗？");
}

// The system-row check runs here again even though the window checks before asking, so a direct
// call cannot remove the walk-in level either.
Outcome<Done> deleteLevel(Services& services, const QString& jbmc) {
    if (auto refused = refusalWithoutGrant(services.session, "s_fyksz")) return *refused;
    Database& db = services.db;
    if (auto guard = checkLevelEditable(jbmc); !guard.ok()) return guard;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_zzszb where jbmc= :jbmc ", {{":jbmc", jbmc}});
        return Done{};
    });
}

// A stored conversion row reopens with ckyhl "1" and the texts of its ljxhje and zhje. A stored
// "无优惠" row reopens as a deposit offer with its ckyhl and "0" for the other two. Any other stored
// kind passes through unchanged.
SchemeRequest schemeForEdit(const Row& r) {
    const QString kind = r.value("yhzl").toString();
    if (kind == conversionKind())
        return {r.value("yhmc").toString(), kind, "1", shortestText(r.value("ljxhje").toDouble()),
                shortestText(r.value("zhje").toDouble())};
    return {r.value("yhmc").toString(), kind == noOfferKind() ? depositKind() : kind,
            shortestText(r.value("ckyhl").toDouble()), "0", "0"};
}

// Built from the request's text, not the parsed numbers, so figures appear as typed. For example,
// ckyhl "1.2" gives "可消费金额=所付金额X1.2".
QString schemeDescription(const SchemeRequest& r) {
    if (r.yhzl == conversionKind()) return tr("累计消费 ") + r.ljxhje + tr("转换金额") + r.zhje;
    return tr("可消费金额=所付金额X") + r.ckyhl;
}

// A deposit with ratio 1 stores "无优惠", and a deposit with ratio 1.2 stays a deposit. A conversion
// keeps its kind even though its ratio is 1, because the kind test comes first.
QString storedSchemeKind(const QString& kind, double ratio) {
    // Exact on purpose: 1.001 is still an offer.
    return kind == depositKind() && ratio == 1.0 ? noOfferKind() : kind;
}

Outcome<Saved> saveScheme(Services& services, const SchemeRequest& typed) {
    if (auto refused = refusalWithoutGrant(services.session, "s_fyksz")) return *refused;
    Database& db = services.db;
    // Works on a copy so the unused fields can be overwritten before schemeDescription reads them,
    // while the caller's request stays as typed.
    SchemeRequest r = typed;
    const bool deposit = r.yhzl == depositKind();
    // Only the two offer kinds can be saved. "无优惠" itself is refused here and arises only from a
    // deposit ratio of 1.
    if (!deposit && r.yhzl != conversionKind())
        return Outcome<Saved>::refuse(tr("优惠种类不对或来能为空！"), "yhzl");
    if (blank(r.yhmc)) return Outcome<Saved>::refuse(tr("优惠名称不能为空！"), "yhmc");
    double ratio = 1, threshold = 0, amount = 0;
    if (deposit) {
        if (blank(r.ckyhl)) return Outcome<Saved>::refuse(tr("存款比例不能为空！"), "ckyhl");
        if (auto bad = readNumber(r.ckyhl, tr("存款比例"), "ckyhl", &ratio)) return *bad;
        r.ljxhje = "0";
        r.zhje = "0";
    } else {
        if (blank(r.ljxhje)) return Outcome<Saved>::refuse(tr("累计消费不能为空！"), "ljxhje");
        if (auto bad = readNumber(r.ljxhje, tr("累计消费"), "ljxhje", &threshold)) return *bad;
        if (threshold == 0) return Outcome<Saved>::refuse(tr("累计消费不能设置为零"), "ljxhje");
        // Conversions count whole thresholds of the rounded amount: one that rounds to 0 or below
        // would divide by nothing.
        if (roundHalfEven(threshold) <= 0)
            return Outcome<Saved>::refuse(tr("累计消费必须不小于1！"), "ljxhje");
        if (blank(r.zhje)) return Outcome<Saved>::refuse(tr("转换金额不能为空！"), "zhje");
        if (auto bad = readNumber(r.zhje, tr("转换金额"), "zhje", &amount)) return *bad;
        r.ckyhl = "1";
    }
    // The system-scheme check comes after parsing, so malformed numbers are reported first even
    // when the system name was typed.
    if (auto guard = checkSchemeEditable(r.yhmc); !guard.ok()) return Outcome<Saved>(guard.refusal());
    const Params p{{":yhmc", r.yhmc}, {":yhzl", storedSchemeKind(r.yhzl, ratio)},
                   {":ckyhl", ratio}, {":ljxhje", threshold},
                   {":zhje", amount}, {":yhsm", schemeDescription(r)}};
    return writeAll<Saved>(db, [&]() -> Outcome<Saved> {
        if (db.scalar("select count(*) as expr1001 from fy_yhfsszb where yhmc= :yhmc ", {{":yhmc", r.yhmc}})
                .toInt() > 0) {
            db.exec(
                "update  fy_yhfsszb set yhzl= :yhzl,ckyhl= :ckyhl,ljxhje= :ljxhje,zhje= :zhje,yhsm= :yhsm "
                "where yhmc= :yhmc ",
                p);
            return Saved{true, {}};
        }
        db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,ljxhje,zhje,yhsm) "
                "values(:yhmc,:yhzl,:ckyhl,:ljxhje,:zhje,:yhsm)",
                p);
        return Saved{false, {}};
    });
}

QString deleteSchemeQuestion(const QString& yhmc) {
    return tr("您确定要删除优惠名称为：") + yhmc + tr("记录吗？");
}

// Deletes by iid, so only the row picked in the grid goes; yhmc serves only the system check.
Outcome<Done> deleteScheme(Services& services, const QVariant& iid, const QString& yhmc) {
    if (auto refused = refusalWithoutGrant(services.session, "s_fyksz")) return *refused;
    Database& db = services.db;
    if (auto guard = checkSchemeEditable(yhmc); !guard.ok()) return guard;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_yhfsszb where iid= :iid ", {{":iid", iid}});
        return Done{};
    });
}
