#pragma once

#include "platform/database.h"

// Arms the failure point of a connection: the chosen statement throws a database error as if the
// disk had failed there, and everything before it ran. Only tests define this class, so only
// tests can reach the failure point.
class DatabaseFaults {
  public:
    enum Scope { AnyStatement, WritingStatement };

    // Fails the nth statement (1-based) executed from now, or the nth writing statement.
    static void failAt(Database& db, int n, Scope scope = AnyStatement) {
        reset(db);
        db.faultCountdown_ = n;
        db.faultWritesOnly_ = scope == WritingStatement;
    }
    // Counts statements from now without failing any.
    static void count(Database& db) {
        reset(db);
        db.faultCountdown_ = -1;
    }
    static void off(Database& db) { db.faultCountdown_ = 0; }

    // What happened since the last failAt or count: whether the failure was thrown, and how many
    // statements and writing statements were started (the failing one included).
    static bool fired(const Database& db) { return db.faultFired_; }
    static int statements(const Database& db) { return db.faultStatements_; }
    static int writes(const Database& db) { return db.faultWrites_; }

  private:
    static void reset(Database& db) {
        db.faultFired_ = false;
        db.faultStatements_ = 0;
        db.faultWrites_ = 0;
    }
};
