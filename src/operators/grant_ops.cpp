/*
 * Reads and writes operator grants in yhqxb against the function catalogue: main functions in fcd,
 * sub-functions in scd. The read helpers return failures as refusals. Each write first refuses a
 * session lacking the s_czysqgl grant, then an empty code, and runs its statements inside
 * operators::writeAll. Granting deletes and reinserts each row by function name so repeated grants
 * do not pile up, and revoking refuses the two admin spellings.
 */
#include "operators/grant_ops.h"

#include "core/grants.h"
#include "operators/ops_common.h"

using operators::readList;
using operators::tr;

Outcome<QSet<QString>> grantedFunctions(Database& db, const QString& code) {
    // Each grant row adds its funcename; the set drops repeats.
    const auto rows = readList(db, "select * from yhqxb where loginuser=:tjq1", {{":tjq1", code}});
    if (!rows) return rows.refusal();
    QSet<QString> out;
    for (const Row& r : rows.value())
        out << r.value("funcename").toString();
    return out;
}

Outcome<QList<Row>> operatorCodes(Database& db) {
    return readList(db, "select loginuser,dm from userk");
}

Outcome<QString> operatorNameFor(Database& db, const QString& typed) {
    // The pattern from likePrefix is matched with backslash as the LIKE escape; the first returned
    // row gives the name, and no row gives an empty string.
    const auto rows = readList(db, "select loginuser,dm from userk where dm like :tj escape '\\'",
                               {{":tj", likePrefix(typed)}});
    if (!rows) return rows.refusal();
    return rows->isEmpty() ? QString() : rows->first().value("loginuser").toString();
}

Outcome<QList<Row>> mainFunctions(Database& db) {
    return readList(db, "select * from fcd ");
}

Outcome<QList<Row>> subFunctions(Database& db, const QString& ownerename) {
    return readList(db, "select * from scd where ownerename=:o", {{":o", ownerename}});
}

Outcome<QList<Row>> grantRows(Database& db, const QString& code) {
    return readList(db, "select * from yhqxb where loginuser= :tj ", {{":tj", code}});
}

// Only the first row userk returns is examined. When its dm differs from its trimmed form, e.g. "
// 01 " against "01", every row with that exact dm is rewritten.
void trimFirstOperatorCode(Database& db) {
    try {
        const QList<Row> rows = db.rows("select * from userk ");
        if (rows.isEmpty()) return;
        const QString code = rows.first().value("dm").toString();
        if (code != code.trimmed())
            db.exec("update userk set dm=:t where dm=:d", {{":t", code.trimmed()}, {":d", code}});
    } catch (const DbError&) {
        // A trimmed code that another operator already has stays as it was.
    }
}

namespace {

Outcome<Done> refuseEmptyCode(const QString& code) {
    if (code.isEmpty()) return Outcome<Done>::refuse(tr("代号不能为空！"));
    return Done{};
}

// The super user keeps his grants; only these two spellings are protected.
bool protectedFromRevoking(const QString& code) {
    // Compared after trimming, so " admin" is protected as well, but "Admin" is not.
    const QString t = code.trimmed();
    return t == "admin" || t == "ADMIN";
}

// One grant row per function: the operator's existing row of that name is replaced.
void putGrant(Database& db, const QString& code, const QString& funcename, const QString& funccname) {
    // Deleting before inserting keeps one row per operator and function name, whatever funccname
    // the old row had.
    db.exec("delete from yhqxb where funcename=:fdde and loginuser= :user",
            {{":fdde", funcename}, {":user", code}});
    db.exec("insert into yhqxb(loginuser,funcename,funccname) values(:t0,:t1,:t2)",
            {{":t0", code}, {":t1", funcename}, {":t2", funccname}});
}

// Grants the main function; false when the catalogue does not hold it.
bool putMainGrant(Database& db, const QString& code, const QString& ownerename) {
    // Writes only when fcd holds ownerename; otherwise the caller returns missingFunction.
    const auto main = db.row("select * from fcd where ownerename=:o", {{":o", ownerename}});
    if (!main) return false;
    putGrant(db, code, ownerename, main->value("ownercname").toString());
    return true;
}

Outcome<Done> missingFunction() {
    return Outcome<Done>::refuse(tr("没有选择权限等级，操作无效!"), {}, tr("提示"));
}

} // namespace

Outcome<Done> grantMainFunction(Services& s, const QString& code, const QString& ownerename) {
    // The permission check comes before the argument checks, so an operator without s_czysqgl is
    // refused even for an empty code.
    if (auto refused = refusalWithoutGrant(s.session, "s_czysqgl")) return *refused;
    if (auto r = refuseEmptyCode(code); !r) return r;
    return operators::writeAll<Done>(s.db, [&]() -> Outcome<Done> {
        if (!putMainGrant(s.db, code, ownerename)) return missingFunction();
        // Every sub-function listed under this main function is granted too, each replacing any
        // existing row of the same name.
        for (const Row& sub : s.db.rows("select * from scd where ownerename=:o", {{":o", ownerename}}))
            putGrant(s.db, code, sub.value("funcename").toString(), sub.value("funccname").toString());
        return Done{};
    });
}

Outcome<Done> grantSubFunction(Services& s, const QString& code, const QString& ownerename,
                               const QString& funcename) {
    if (auto refused = refusalWithoutGrant(s.session, "s_czysqgl")) return *refused;
    if (auto r = refuseEmptyCode(code); !r) return r;
    return operators::writeAll<Done>(s.db, [&]() -> Outcome<Done> {
        if (!putMainGrant(s.db, code, ownerename)) return missingFunction();
        // An empty funcename grants only the main function.
        if (funcename.isEmpty()) return Done{};
        const auto sub = s.db.row("select * from scd where ownerename=:o and funcename=:f",
                                  {{":o", ownerename}, {":f", funcename}});
        // A sub-function not listed under ownerename is refused with the same message as a missing
        // main function.
        if (!sub) return missingFunction();
        putGrant(s.db, code, funcename, sub->value("funccname").toString());
        return Done{};
    });
}

Outcome<Done> grantAllFunctions(Services& s, const QString& code) {
    if (auto refused = refusalWithoutGrant(s.session, "s_czysqgl")) return *refused;
    // Only this function trims the code, so its grants land under the trimmed code, while the
    // other writes use the code as passed.
    const QString operatorCode = code.trimmed();
    if (auto r = refuseEmptyCode(operatorCode); !r) return r;
    // Written straight under the operator's code: rows of any other operator stay his.
    return operators::writeAll<Done>(s.db, [&]() -> Outcome<Done> {
        // All of this operator's rows are removed first, so the result holds one row for each fcd
        // row and each scd row.
        s.db.exec("delete from yhqxb where loginuser=:swqdqq", {{":swqdqq", operatorCode}});
        const QString insert = "insert into yhqxb(loginuser,funcename,funccname) values(:t0,:t1,:t2)";
        for (const Row& r : s.db.rows("select * from fcd "))
            s.db.exec(
                insert,
                {{":t0", operatorCode}, {":t1", r.value("ownerename")}, {":t2", r.value("ownercname")}});
        for (const Row& r : s.db.rows("select * from scd "))
            s.db.exec(insert,
                      {{":t0", operatorCode}, {":t1", r.value("funcename")}, {":t2", r.value("funccname")}});
        return Done{};
    });
}

Outcome<Done> revokeGrant(Services& s, const QString& code, const Row& grant) {
    if (auto refused = refusalWithoutGrant(s.session, "s_czysqgl")) return *refused;
    if (auto r = refuseEmptyCode(code); !r) return r;
    if (protectedFromRevoking(code)) return Outcome<Done>::refuse(tr("超级用户不能修改!"));
    // An empty row, meaning nothing was selected, succeeds without writing.
    if (grant.isEmpty()) return Done{};
    return operators::writeAll<Done>(s.db, [&]() -> Outcome<Done> {
        // Matching on all three stored columns deletes only rows equal to the selected one, and
        // the login comes from the row itself, not from code.
        s.db.exec("delete from yhqxb where loginuser=:u and funcename=:f and funccname=:c",
                  {{":u", grant.value("loginuser")},
                   {":f", grant.value("funcename")},
                   {":c", grant.value("funccname")}});
        return Done{};
    });
}

Outcome<QString> revokeAllGrants(Services& s, const QString& code) {
    if (auto refused = refusalWithoutGrant(s.session, "s_czysqgl")) return *refused;
    if (code.isEmpty()) return Outcome<QString>::refuse(tr("代号不能为空！"));
    if (protectedFromRevoking(code)) return Outcome<QString>::refuse(tr("超级用户不能修改!"));
    return operators::writeAll<QString>(s.db, [&]() -> Outcome<QString> {
        s.db.exec("delete from yhqxb where loginuser=:ssw2", {{":ssw2", code}});
        // The success text is returned as the value, for the window to show.
        return tr("用户权限删除成功！");
    });
}
