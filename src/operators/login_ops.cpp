/*
 * Checks a log-in against userk. Empty input and a non-numeric password are refused before
 * anything is counted or written. Next the account is looked up and its hash verified. When that
 * lookup does not fail, one log row is written and the typed code is stored in the settings,
 * whether or not the password matched. A success loads the operator's code, number, grants and
 * log-in date into the session.
 */
#include "operators/login_ops.h"

#include "core/session.h"
#include "core/settings.h"
#include "operators/grant_ops.h"
#include "operators/log_ops.h"
#include "operators/ops_common.h"
#include "operators/user_ops.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/password_hash.h"

using operators::tr;

Outcome<Done> attemptLogin(Services& s, LoginState& state, const QString& code, const QString& password) {
    if (password.isEmpty() || code.isEmpty()) return Outcome<Done>::refuse(tr("请输和用户名和密码"), "code");
    bool numeric = false;
    // toInt's ok flag is the numeric test, so a signed value such as "-12" also passes.
    password.toInt(&numeric);
    if (!numeric) return Outcome<Done>::refuse(tr("密码必须为数字值！"), "password", tr("提示"));

    state.checked = true;
    state.accepted = false;
    // The session is marked not logged in before the lookup. A failed attempt therefore leaves it
    // unmarked even if someone was logged in before.
    s.session.loginAccepted = false;

    std::optional<Row> account;
    Outcome<Done> result = Done{};
    try {
        // The code is compared exactly as typed; passwords compare as text ("007" is not "7").
        account = s.db.row("select * from userk where dm=:tj1 ", {{":tj1", code}});
        if (!account) {
            result = Outcome<Done>::refuse(tr("用户或密码输入不对！"), "code");
        } else if (!verifyPassword(account->value("pd").toString(), password)) {
            result = Outcome<Done>::refuse(tr("口令错误!,请核对后重新输入！"), "password");
        }
    } catch (const DbError& e) {
        // A failed lookup returns here, so neither the log, the settings nor the failure count
        // change.
        return Outcome<Done>::refuse(e.message(), "code", tr("错误"));
    }
    // A failed attempt is logged under the code it tried when that operator exists, otherwise
    // under the operator who is still current.
    const QString logged = account ? account->value("dm").toString() : s.session.operatorCode;
    const Outcome<Done> logWritten = writeAll<Done>(
        s.db,
        [&]() -> Outcome<Done> {
            writeLoginLog(s.db, s.clock, logged);
            return Done{};
        },
        [](const DbError& e) {
            return Refusal{e.message(), "code", tr("错误")};
        });
    // If writing the log fails, its refusal is returned and neither the settings nor the failure
    // count change.
    if (!logWritten) return logWritten;

    s.settings.strjczy = code;
    s.settings.save();
    if (!result) {
        ++state.failures;
        // Failures 1 and 2 leave ended false. The third gives 3 > 2 and ends the dialog.
        state.ended = state.failures > 2;
        return result;
    }
    s.session.operatorCode = account->value("dm").toString();
    s.session.operatorNumber = account->value("userid").toString();
    s.session.grants.reset();
    // The super user's grants stay reset. Any other operator gets what grantedFunctions returns,
    // or an empty set when that read fails.
    if (!isSuperUserCode(s.session.operatorCode)) {
        const auto granted = grantedFunctions(s.db, s.session.operatorCode);
        s.session.grants = granted.ok() ? granted.value() : QSet<QString>{};
    }
    s.session.loginAccepted = true;
    s.session.lastLoginDate = s.clock.today();
    state.accepted = true;
    return Done{};
}
