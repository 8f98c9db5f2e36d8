#pragma once

#include "operators/user_ops.h"
#include "platform/database.h"
#include "platform/password_hash.h"
#include "support/test_world.h"

// Adds an operator straight into `userk` with a hashed password; with no password (for tests that
// never log him in) nothing is hashed and he cannot log in.
inline void addOperator(TestWorld& w, const QString& code, const QString& number,
                        const QString& password = {}, const QString& name = QStringLiteral("测试员")) {
    w.db.exec("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx) values(:dm,:n,:pd,'',:u,0)",
              {{":dm", code},
               {":n", name},
               {":pd", password.isNull() ? QString("") : hashPassword(password)},
               {":u", number}});
}

inline QStringList grantNames(TestWorld& w, const QString& code) {
    QStringList out;
    for (const Row& r :
         w.db.rows("select funcename from yhqxb where loginuser=:u order by funcename", {{":u", code}}))
        out << r.value("funcename").toString();
    return out;
}
