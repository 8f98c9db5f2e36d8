#pragma once

#include <QList>
#include <QString>

#include "platform/database.h"

class RotatingLog;
struct Session;

// What the program writes to its log about the shop's work: start-up, log-ins, one line for every
// committed business operation (its kind, serial number, card, amount and operator), and every
// failed statement with its kind. It watches the connection, so every operation is logged the
// same way without an operation knowing about the log. Only those five values are taken from a
// statement, never any other column, so no password or password hash can reach the file.
class OperationLog : public DatabaseObserver {
  public:
    OperationLog(RotatingLog& log, const Session& session) : log_(log), session_(session) {}

    void started(const QString& version, const QString& home);
    void loggedIn(const QString& operatorCode);
    void stopped();
    // While the store is being created, migrated or seeded only failures are logged: filling a new
    // shop with its first rows is no operation of the shop.
    void setOpeningStore(bool opening) { openingStore_ = opening; }

    void statementRun(const QString& sql, const Params& params) override;
    void transactionEnded(bool committed) override;
    void statementFailed(const QString& sql, const QString& message) override;

    // One write of a transaction: the verb ("insert", "update", "delete"), the table and the
    // bound values.
    struct Write {
        QString verb;
        QString table;
        Params params;
    };
    // The log line of a committed transaction, empty when it changed no business record (only the
    // working lists on screen, or the log-in record).
    static QString describe(const QList<Write>& writes, const QString& operatorCode);
    // "insert fy_xhhzb", "select fy_khkhb", "commit": a statement named without its values.
    static QString statementKind(const QString& sql);

  private:
    RotatingLog& log_;
    const Session& session_;
    QList<Write> writes_;
    bool openingStore_ = false;
};
