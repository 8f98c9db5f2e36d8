/*
 * Gives each recharge and renewal test a demo TestWorld with the deposit, payment and count-item
 * history emptied. It adds helpers to build Payment values, set up cards and offer schemes, and
 * read single rows back. snapshot() renders the six tables these operations touch as a sorted list
 * of text rows. Comparing two snapshots therefore proves that a refused or failed operation
 * changed nothing.
 */
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "payment/payment.h"
#include "support/test_world.h"

// The demo world (0000 walk-in, 8001 张三 on "充值送两成" with 1200 spendable, 8002 李四 on
// "无优惠", 8003 王五) with what the recharge and renewal tests add.
struct RechargeFixture : ::testing::Test {
    TestWorld w{true};

    // The demo cards' own deposits and count items are left out, so each test sees only what it
    // wrote.
    RechargeFixture() {
        // Emptying these tables and zeroing ycs means row counts and use totals later reflect only
        // what the test itself wrote.
        w.db.exec("delete from fy_czb");
        w.db.exec("delete from fy_sffsb");
        w.db.exec("delete from fy_csxhxmb_bak");
        w.db.exec("update fy_khkhb set ycs=0");
    }

    // dueText is QString::number(due), so 1000 gives "1000" and 82.5 gives "82.5".
    static Payment pay(PaymentMode mode, double due, const QString& method = {}) {
        Payment p;
        p.mode = mode;
        p.due = due;
        p.dueText = QString::number(due);
        p.method = method;
        return p;
    }
    // Starts from a Combined payment and fills one part per way of paying; the parts are not
    // checked here, so tests can build parts that do not add up to due.
    static Payment combined(double due, double cash, double stored, double credit, double voucher) {
        Payment p = pay(PaymentMode::Combined, due);
        p.cashPart = cash;
        p.storedPart = stored;
        p.creditPart = credit;
        p.voucherPart = voucher;
        return p;
    }

    void setCard(const QString& fykh, const QString& scheme, double balance) {
        w.db.exec("update fy_khkhb set yhfs= :s,kxhje= :b where fykh= :k",
                  {{":s", scheme}, {":b", balance}, {":k", fykh}});
    }
    void addScheme(const QString& name, double ratio) {
        // Inserts a deposit-offer scheme whose ckyhl is the credit ratio; the other amounts are
        // zero.
        w.db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,ljxhje,zhje,yhsm) values(:n,'存款优惠',:r,0,0,'')",
                  {{":n", name}, {":r", ratio}});
    }
    void setLost(const QString& fykh) {
        w.db.exec("update fy_gsb set gsbz='是' where fykh= :k", {{":k", fykh}});
    }
    // Adds a count item and raises the card's ycs by the same uses, keeping the card total equal
    // to the sum of its items.
    void addCountItem(const QString& fykh, const QString& service, double uses, double paid) {
        w.db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
                  "values('CS0',:k,'张三',:s,'',:c,:u,:p,:d)",
                  {{":k", fykh},
                   {":s", service},
                   {":c", QStringLiteral("服务类")},
                   {":u", uses},
                   {":p", paid},
                   {":d", QDate(2024, 2, 1)}});
        w.db.exec("update fy_khkhb set ycs=ycs+ :u where fykh= :k", {{":u", uses}, {":k", fykh}});
    }
    double cardValue(const QString& fykh, const char* column) {
        return w.scalar(QString("select %1 from fy_khkhb where fykh= :k").arg(column), {{":k", fykh}})
            .toDouble();
    }
    // A count other than one fails the expectation with the table name but still returns
    // rows.value(0), an empty Row when nothing matched.
    Row only(const QString& table, const QString& where = {}, const Params& params = {}) {
        const QList<Row> rows =
            w.db.rows("select * from " + table + (where.isEmpty() ? QString() : " where " + where), params);
        EXPECT_EQ(rows.size(), 1) << table.toStdString();
        return rows.value(0);
    }

    // Every row of the tables a recharge or renewal touches, as text, to prove nothing changed.
    QStringList snapshot() {
        QStringList out;
        for (const char* table :
             {"fy_khkhb", "fy_gsb", "fy_csxhxmb_bak", "fy_csxhxmb", "fy_czb", "fy_sffsb"}) {
            for (const Row& r : w.db.rows(QString("select * from %1").arg(table))) {
                QStringList cells;
                for (auto it = r.begin(); it != r.end(); ++it)
                    cells << it.key() + "=" + it.value().toString();
                out << QString(table) + ": " + cells.join(',');
            }
        }
        // Sorting removes any dependence on the order the database returns rows in.
        out.sort();
        return out;
    }
};
