#pragma once

#include <QList>

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// Operator accounts (`userk`). Passwords are stored as hashes and checked by verifying the hash.

// The protections of the super user compare the trimmed code in upper case.
bool isSuperUserCode(const QString& code);

// Refuses with the database's message when the accounts cannot be read.
Outcome<QList<Row>> operatorRows(Database& db);

// True while the row "admin" still has the factory password of the settings.
bool adminHasFactoryPassword(Services& s);

// Once admin's password is no longer the factory one, the factory value is taken out of the
// settings file. Run after admin's password changed and when the log-in opens.
void retireFactoryPassword(Services& s);

struct OperatorRequest {
    QString code;   // `dm`
    QString name;   // `loginuser`
    QString number; // `userid`
    bool adding = true;
    QString originalCode; // the edited row's code when not adding
};

// The checks made before the password is asked for. Refusals name the field: dm, loginuser, userid.
Outcome<Done> checkOperator(Services& s, const OperatorRequest& r);
// Writes the operator with the typed password. A refusal on "pd" leaves the input to correct;
// any other refusal means the pending row is to be cancelled.
Outcome<Done> saveOperator(Services& s, const OperatorRequest& r, const QString& password);

// The refusals made before the deletion is asked about.
Outcome<Done> checkDeleteOperator(Services& s);
Outcome<Done> deleteOperator(Services& s, const QString& code);

// The password change dialog's checks. Refusals name the field: old, new, confirm.
struct PasswordChange {
    QString oldPassword;
    QString newPassword;
    QString confirmation;
};
Outcome<Done> checkPasswordChange(const PasswordChange& c);
// Only someone who knows the old password can change it.
Outcome<QString> changePassword(Services& s, const QString& code, const QString& oldPassword,
                                const QString& newPassword);

Outcome<Done> renameOperator(Services& s, const QString& code, const QString& name);

// A password the log-in can accept: digits only, at most seven.
bool isValidPassword(const QString& password);
