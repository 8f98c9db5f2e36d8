/*
 * A shared fixture for the card lifecycle tests: a demo TestWorld plus helpers that write
 * passwords, loss flags, count items, reminders and appointments straight into the tables, around
 * the operations under test. snapshot() turns every row those operations can touch into text. A
 * test takes one before and one after a call and compares them to show that a refused or failed
 * call wrote nothing. The helpers change the same tables, so they must run before the first
 * snapshot is taken.
 */
#pragma once

#include "platform/database.h"
#include "platform/password_hash.h"
#include "support/test_world.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

// The demo world (cards 0000, 8001 张三 with 1000 paid and 1200 spendable, 8002 李四, 8003 王五
// with a count item) and what the card lifecycle tests add to a card.
struct LifecycleFixture : ::testing::Test {
    TestWorld w{true};

    // Stores the hash, not the plain text, so the operations have to compare through
    // verifyPassword. An empty plain text is hashed as well, and the tests use that for a card
    // with no password.
    void setPassword(const QString& fykh, const QString& plain) {
        w.db.exec("update fy_khkhb set fymm= :m where fykh= :k", {{":m", hashPassword(plain)}, {":k", fykh}});
    }
    // Only updates an existing loss row. A card whose fy_gsb row was deleted still has none
    // afterwards.
    void setLost(const QString& fykh, const QString& flag, const QVariant& since = QDate(2024, 3, 1)) {
        w.db.exec("update fy_gsb set gsbz= :b,gsrq= :d where fykh= :k",
                  {{":b", flag}, {":d", since}, {":k", fykh}});
    }
    // Raises the card's ycs by the same number of uses as it inserts, so ycs stays equal to the
    // sum of kycs. The replacement merge test depends on that. Every item gets the same jylsh.
    void addCountItem(const QString& fykh, const QString& service, double uses, double paid,
                      const QDate& on = QDate(2024, 2, 1)) {
        w.db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
                  "values('CS1',:k,'张三',:s,'',:c,:u,:p,:d)",
                  {{":k", fykh},
                   {":s", service},
                   {":c", QStringLiteral("服务类")},
                   {":u", uses},
                   {":p", paid},
                   {":d", on}});
        w.db.exec("update fy_khkhb set ycs=ycs+ :u where fykh= :k", {{":u", uses}, {":k", fykh}});
    }
    void addReminder(const QString& fykh, const QString& event) {
        w.db.exec("insert into fy_fydqtsxmb(fykh,fyxm,pyzjh,sjmc,dqrq,bzsm,sfcl) "
                  "values(:k,'张三','zs',:e,:d,'','否')",
                  {{":k", fykh}, {":e", event}, {":d", QDate(2024, 4, 1)}});
    }
    void addAppointment(const QString& djh, const QString& fykh, const QString& finished) {
        w.db.exec("insert into x_yyb(djh,khkh,khmc,yysj,drq,jsbh,jsxm,czy,sfjs) "
                  "values(:n,:k,'张三',:t,:d,'','李娜','admin',:f)",
                  {{":n", djh},
                   {":k", fykh},
                   {":t", QDateTime(QDate(2024, 3, 6), QTime(14, 0))},
                   {":d", QDate(2024, 3, 6)},
                   {":f", finished}});
    }

    // Every row of the tables a card operation touches, as text, to prove nothing changed.
    QStringList snapshot() {
        QStringList out;
        // The list must name every table a lifecycle operation writes. A write to a table left out
        // would not show up in a snapshot comparison.
        for (const char* table : {"fy_khkhb", "fy_gsb", "fy_hkb", "fy_tkb", "fy_csxhxmb_bak", "fy_fydqtsxmb",
                                  "x_yyb", "fy_czb", "fy_sffsb"}) {
            for (const Row& r : w.db.rows(QString("select * from %1").arg(table))) {
                QStringList cells;
                // Each cell becomes column=value in the row's own key order, so two equal rows
                // give equal text.
                for (auto it = r.begin(); it != r.end(); ++it)
                    cells << it.key() + "=" + it.value().toString();
                out << QString(table) + ": " + cells.join(',');
            }
        }
        return out;
    }

    // The column name is spliced into the SQL, while the card number is bound as a parameter.
    int cardRows(const QString& table, const QString& column, const QString& fykh) {
        return w.count(table, column + "= :k", {{":k", fykh}});
    }
};
