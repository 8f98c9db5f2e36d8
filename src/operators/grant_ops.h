#pragma once

#include <QList>
#include <QSet>

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// Grants: rows of `yhqxb` naming, by component name, the menus and entries an operator may use.
// The catalogue of main functions (`fcd`) and their sub-functions (`scd`) is what can be granted.

// Reads refuse with the database's message when the grants or the catalogue cannot be read, so a
// failed read is never taken for "nothing granted".

// The component names granted to an operator code.
Outcome<QSet<QString>> grantedFunctions(Database& db, const QString& code);

Outcome<QList<Row>> operatorCodes(Database& db);
// The name of the first operator whose code starts with the typed text (empty when none does).
Outcome<QString> operatorNameFor(Database& db, const QString& typed);
Outcome<QList<Row>> mainFunctions(Database& db);
Outcome<QList<Row>> subFunctions(Database& db, const QString& ownerename);
Outcome<QList<Row>> grantRows(Database& db, const QString& code);

// Stores the first operator's code back without surrounding blanks (done when the window opens).
void trimFirstOperatorCode(Database& db);

// A main function with all its sub-functions. Granting twice leaves one row per function.
Outcome<Done> grantMainFunction(Services& s, const QString& code, const QString& ownerename);
// A sub-function together with its main function.
Outcome<Done> grantSubFunction(Services& s, const QString& code, const QString& ownerename,
                               const QString& funcename);
// Replaces the operator's grants with the whole catalogue.
Outcome<Done> grantAllFunctions(Services& s, const QString& code);
// Deletes one grant row; the sub-functions of a revoked main function stay granted.
Outcome<Done> revokeGrant(Services& s, const QString& code, const Row& grant);
Outcome<QString> revokeAllGrants(Services& s, const QString& code);
