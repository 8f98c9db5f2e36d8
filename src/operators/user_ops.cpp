/*
 * Rules for operator accounts in userk: checks for adding, editing and deleting, password hashing
 * and verification, and keeping the settings' record of admin's factory password. Every change
 * first checks the session's grant for "s_xzczy", then validates, then writes inside writeAll so a
 * database error becomes a refusal. The password checks run outside the write, and only the write
 * happens inside it.
 */
#include "operators/user_ops.h"

#include "core/grants.h"
#include "core/settings.h"
#include "operators/ops_common.h"
#include "platform/password_hash.h"

using operators::readList;
using operators::tr;

bool isSuperUserCode(const QString& code) {
    // Case and surrounding spaces are ignored, so " Admin " counts as the super user.
    return code.trimmed().toUpper() == "ADMIN";
}

Outcome<QList<Row>> operatorRows(Database& db) {
    return readList(db, "select * from userk");
}

// A database error counts as "no factory password", which hides the log-in hint.
bool adminHasFactoryPassword(Services& s) {
    try {
        const auto admin = s.db.row("select * from userk where dm=:dm", {{":dm", "admin"}});
        return admin && verifyPassword(admin->value("pd").toString(), s.settings.admin_password);
    } catch (const DbError&) {
        return false;
    }
}

// Accepts one to seven ASCII digits. "0071" passes; "", "12345678" and "-5" fail.
bool isValidPassword(const QString& password) {
    if (password.isEmpty() || password.size() > 7) return false;
    for (QChar c : password)
        if (c < '0' || c > '9') return false;
    return true;
}

Outcome<Done> checkOperator(Services& s, const OperatorRequest& r) {
    const QString caption = tr("提示");
    if (r.code.trimmed().isEmpty()) return Outcome<Done>::refuse(tr("请输入用户代号!"), "dm", caption);
    if (r.name.trimmed().isEmpty()) return Outcome<Done>::refuse(tr("请输入用户姓名!"), "loginuser", caption);
    if (r.number.trimmed().isEmpty()) return Outcome<Done>::refuse(tr("请输入用户ID号!"), "userid", caption);
    // The length is taken on the untrimmed text, so " 12" has size 3 and passes.
    if (r.number.size() != 3) return Outcome<Done>::refuse(tr("输入用户ID号长度应为3位!"), "userid", caption);
    // Editing an account whose original code is the super user's is refused, whatever fields
    // changed.
    if (!r.adding && isSuperUserCode(r.originalCode))
        return Outcome<Done>::refuse(tr("超级用户不能修改！"), "dm");
    if (r.adding) {
        try {
            // The ID check runs only when adding. On an edit, a constraint error from the update
            // is turned into the duplicate message by the handler below.
            if (s.db.exists("select * from userk where userid=:userid", {{":userid", r.number}}))
                return Outcome<Done>::refuse(tr("用户ID不能重复！"), "userid");
        } catch (const DbError& e) {
            return Outcome<Done>::refuse(e.message(), {}, tr("错误"));
        }
    }
    return Done{};
}

Outcome<Done> saveOperator(Services& s, const OperatorRequest& r, const QString& password) {
    if (auto refused = refusalWithoutGrant(s.session, "s_xzczy")) return *refused;
    if (auto checked = checkOperator(s, r); !checked) return checked;
    // An empty password could never be typed at the log-in, which would lock the operator out.
    if (password.isEmpty())
        return Outcome<Done>::refuse(tr("密码不能为空，否则该操作员将无法登录，请重新保存并输入密码！"), "pd",
                                     tr("提示"));
    if (!isValidPassword(password))
        return Outcome<Done>::refuse(tr("密码为数字且最大长度为7位"), "pd", tr("提示"));
    // Every save stores a fresh hash, so editing only the name also rewrites the password.
    const QString hash = hashPassword(password);
    return writeAll<Done>(
        s.db,
        [&]() -> Outcome<Done> {
            if (r.adding) {
                s.db.exec("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx) "
                          "values(:dm,:loginuser,:pd,'',:userid,0)",
                          {{":dm", r.code}, {":loginuser", r.name}, {":pd", hash}, {":userid", r.number}});
            } else {
                const int updated = s.db.execAffected(
                    "update userk set dm=:dm, loginuser=:loginuser, pd=:pd, userid=:userid where dm=:old",
                    {{":dm", r.code},
                     {":loginuser", r.name},
                     {":pd", hash},
                     {":userid", r.number},
                     {":old", r.originalCode}});
                // Zero affected rows means no row still has the original code.
                if (updated == 0)
                    return Outcome<Done>::refuse(tr("该用户已不存在，请重新选择！"), {}, tr("提示"));
            }
            return Done{};
        },
        [](const DbError& e) {
            // Any constraint violation, whether on the code or the ID, is reported as a duplicate
            // user.
            if (e.isConstraint()) return Refusal{tr("用户重复，请重新输入!"), {}, tr("提示")};
            return Refusal{e.message(), {}, tr("错误")};
        });
}

Outcome<Done> checkDeleteOperator(Services& s) {
    int count = 0;
    try {
        count = s.db.scalar("select count(*) from userk").toInt();
    } catch (const DbError& e) {
        return Outcome<Done>::refuse(e.message(), {}, tr("错误"));
    }
    // A count of 1 is refused so the last account remains. A count of 0 gives a refusal with no
    // caption.
    if (count == 1) return Outcome<Done>::refuse(tr("系统至少要有一条用户登录记录!"), {}, tr("提示"));
    if (count == 0) return Outcome<Done>::refuse(tr("没有数据记录可删除了!"));
    return Done{};
}

Outcome<Done> deleteOperator(Services& s, const QString& code) {
    if (auto refused = refusalWithoutGrant(s.session, "s_xzczy")) return *refused;
    if (auto checked = checkDeleteOperator(s); !checked) return checked;
    // Checked after the count, so with one row the minimum-account message is shown instead. The
    // comparison is exact and case-sensitive.
    if (code == "admin") return Outcome<Done>::refuse(tr("超级用户，不能删除!"));
    // The operator's grants stay in `yhqxb`: an operator created later with this code inherits them.
    return operators::writeAll<Done>(s.db, [&]() -> Outcome<Done> {
        s.db.exec("delete from userk where dm=:dm", {{":dm", code}});
        return Done{};
    });
}

Outcome<Done> checkPasswordChange(const PasswordChange& c) {
    // Empty fields are refused in the order old, new, confirmation. Each refusal names the
    // matching field's object name in Tmmlr1_fm. No digit check happens here.
    if (c.oldPassword.isEmpty()) return Outcome<Done>::refuse(tr("请重输新密码！"), "old", tr("系统"));
    if (c.newPassword.isEmpty()) return Outcome<Done>::refuse(tr("请输入新确认密码！"), "new", tr("系统"));
    if (c.confirmation.isEmpty())
        return Outcome<Done>::refuse(tr("请重输确认密码！"), "confirm", tr("密码录入"));
    if (c.newPassword != c.confirmation)
        return Outcome<Done>::refuse(tr("新密码与确认密码不相符,请重输！"), "confirm", tr("密码录入"));
    return Done{};
}

Outcome<QString> changePassword(Services& s, const QString& code, const QString& oldPassword,
                                const QString& newPassword) {
    if (auto refused = refusalWithoutGrant(s.session, "s_xzczy")) return *refused;
    // The new password's format is checked before anything is read.
    if (!isValidPassword(newPassword)) return Outcome<QString>::refuse(tr("密码为数字且最大长度为7位"));
    // Hashing is slow: the old password is verified and the new one hashed before the transaction,
    // which then changes the row only while it still holds the hash that was verified.
    QString stored;
    try {
        const auto row = s.db.row("select pd from userk where dm= :sm", {{":sm", code}});
        if (row) stored = row->value("pd").toString();
        if (!row || !verifyPassword(stored, oldPassword))
            return Outcome<QString>::refuse(tr("原密码输入不对！"));
    } catch (const DbError& e) {
        return Outcome<QString>::refuse(e.message(), {}, tr("错误"));
    }
    const QString hash = hashPassword(newPassword);
    auto changed = operators::writeAll<QString>(s.db, [&]() -> Outcome<QString> {
        // The pd=:old condition updates nothing if the stored hash changed after it was read. Zero
        // rows is then reported like a wrong old password.
        const int updated = s.db.execAffected("update userk set pd=:aaspd where dm=:qdsm and pd=:old",
                                              {{":aaspd", hash}, {":qdsm", code}, {":old", stored}});
        if (updated == 0) return Outcome<QString>::refuse(tr("原密码输入不对！"));
        return tr("密码成功更改！");
    });
    // Admin's password is no longer the factory one: the settings file stops naming it.
    if (changed && isSuperUserCode(code) && newPassword != s.settings.admin_password &&
        !s.settings.factoryPasswordRetired()) {
        s.settings.retireFactoryPassword();
        s.settings.save();
    }
    return changed;
}

void retireFactoryPassword(Services& s) {
    // Once retired it is never checked again. Otherwise it retires only when admin's row exists
    // and its hash no longer verifies against the factory password. A missing row or a database
    // error leaves the settings as they are.
    if (s.settings.factoryPasswordRetired()) return;
    try {
        const auto admin = s.db.row("select pd from userk where dm=:dm", {{":dm", "admin"}});
        if (!admin || verifyPassword(admin->value("pd").toString(), s.settings.admin_password)) return;
    } catch (const DbError&) {
        return;
    }
    s.settings.retireFactoryPassword();
    s.settings.save();
}

Outcome<Done> renameOperator(Services& s, const QString& code, const QString& name) {
    if (auto refused = refusalWithoutGrant(s.session, "s_xzczy")) return *refused;
    return operators::writeAll<Done>(s.db, [&]() -> Outcome<Done> {
        // A code with no row updates nothing, and Done is still returned.
        s.db.exec("update userk set loginuser= :t0 where dm= :dm ", {{":t0", name}, {":dm", code}});
        return Done{};
    });
}
