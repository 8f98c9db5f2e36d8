#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include "accounts/reconciliation_ops.h"
#include "atomic/store_backend.h"
#include "core/daily_summaries.h"
#include "core/money.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"

// A counter killed at any moment (SIGKILL: no destructor, no rollback of its own) leaves a store
// that is sound and whose cards agree with their committed records to the cent: the journal undoes
// the half-done operation when the store is next opened.

namespace {

// Everything that must hold after any kill; the problems found, empty when sound.
QStringList problems(Database& db, const QMap<QString, double>& initialStock) {
    QStringList out;
    const QString integrity = db.scalar("pragma integrity_check").toString();
    if (integrity != "ok") return {"integrity_check: " + integrity};
    // The totals per day the statistics read agree with the committed records.
    out << daily::differences(db);

    // Every card's balance, points, total points, accumulated consumption and uses are what its
    // committed records give, across its replacements.
    const auto accounts = reconcileAccounts(db);
    if (!accounts) return {"reconciliation: " + accounts.message()};
    for (const AccountDifference& d : accounts.value().differences)
        out << QString("card %1 %2: stored %3, its records say %4")
                   .arg(d.fykh, d.item, QString::number(d.stored, 'f', 2),
                        QString::number(d.recorded, 'f', 2));
    if (accounts.value().cardsChecked !=
        db.scalar("select count(*) from fy_khkhb where fykh<>'0000'").toInt())
        out << QString("reconciliation checked %1 cards").arg(accounts.value().cardsChecked);
    if (accounts.value().openingsUnrecorded != 0)
        out << QString("%1 cards without their issue record").arg(accounts.value().openingsUnrecorded);
    for (const Row& card : db.rows("select fykh from fy_khkhb where fykh<>'0000'")) {
        const QString fykh = card.value("fykh").toString();
        const int lossRecords =
            db.scalar("select count(*) from fy_gsb where fykh= :k", {{":k", fykh}}).toInt();
        if (lossRecords != 1) out << QString("card %1 has %2 loss records").arg(fykh).arg(lossRecords);
    }

    // Each money record has its payment record, each payment record its money record, each
    // consumption its lines, each line its consumption.
    const char* const orphans[][2] = {
        {"deposit without payment",
         "select count(*) from fy_czb c where (select count(*) from fy_sffsb s where s.jylsh=c.jylsh)<>1"},
        {"consumption without payment",
         "select count(*) from fy_xhhzb h where (select count(*) from fy_sffsb s where s.jylsh=h.pzhm)<>1"},
        {"payment without its record",
         "select count(*) from fy_sffsb s where s.jylsh not in (select jylsh from fy_czb) and "
         "s.jylsh not in (select pzhm from fy_xhhzb)"},
        {"consumption without lines",
         "select count(*) from fy_xhhzb h where not exists (select 1 from fy_xhmxb l where l.pzhm=h.pzhm)"},
        {"lines without consumption",
         "select count(*) from fy_xhmxb l where l.pzhm not in (select pzhm from fy_xhhzb)"},
        {"replaced number still a card",
         "select count(*) from fy_hkb h where h.fykh in (select fykh from fy_khkhb)"},
    };
    for (const auto& [what, sql] : orphans)
        if (const int n = db.scalar(sql).toInt())
            out << QString("%1: %2").arg(QString::fromUtf8(what)).arg(n);

    for (auto it = initialStock.constBegin(); it != initialStock.constEnd(); ++it) {
        const double stock =
            db.scalar("select spsl from fy_spmcszb where spmc= :s", {{":s", it.key()}}).toDouble();
        const double sold =
            db.scalar("select coalesce(sum(sl),0) from fy_xhmxb where spmc= :s", {{":s", it.key()}})
                .toDouble();
        if (!moneyEqual(stock, it.value() - sold))
            out << QString("stock of %1: %2, its sales say %3")
                       .arg(it.key())
                       .arg(stock)
                       .arg(it.value() - sold);
    }
    return out;
}

struct Store {
    explicit Store(const QString& home) : db("killcheck") {
        Database::Options o;
        o.path = storeFilePath(home);
        QString error;
        if (!db.open(o, &error))
            throw std::runtime_error("cannot open the killed store: " + error.toStdString());
    }
    Database db;
};

TEST(KillTest, EveryKillLeavesCardsAgreeingWithTheirRecords) {
    const int kills = envInt("MULAN_KILL_COUNT", 300);
    const quint32 seed = quint32(envInt("MULAN_KILL_SEED", int(std::random_device{}() & 0x7fffffff)));
    std::cout << "[ kill     ] " << kills << " kills, seed " << seed << " (MULAN_KILL_COUNT, MULAN_KILL_SEED)"
              << std::endl;
    std::mt19937 rng(seed);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QMap<QString, double> initialStock;
    {
        Settings settings(QDir(home.path()).filePath("mulan.ini"));
        FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        Database db("killseed");
        QString error;
        ASSERT_TRUE(openStore(db, home.path(), settings, clock, &error, true)) << text(error);
        for (const Row& r : db.rows("select spmc,spsl from fy_spmcszb where sfcykc='是'"))
            initialStock.insert(r.value("spmc").toString(), r.value("spsl").toDouble());
        const QStringList found = problems(db, initialStock);
        ASSERT_TRUE(found.isEmpty()) << "the demo store itself: " << text(found.join('\n'));
    }

    const QString journal = storeFilePath(home.path()) + "-journal";
    int insideWrite = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(ATOMIC_KILL_CHILD, {home.path(), QString::number(rng())});
        ASSERT_TRUE(child.waitForStarted(10000)) << text(child.errorString());
        // Most kills land in the counter's work; some while it is still opening the store.
        if (rng() % 8 != 0) {
            ASSERT_TRUE(child.waitForReadyRead(30000)) << text(child.readAllStandardError());
            // Half of these wait for a first piece of work to be done, so that a busy machine,
            // where opening the store takes most of the time, still sees kills amid the work.
            if (rng() % 2 != 0) {
                child.readAllStandardOutput();
                child.waitForReadyRead(5000);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 150000));
        ASSERT_EQ(child.state(), QProcess::Running)
            << "the counter stopped by itself: " << text(child.readAllStandardError());
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        if (QFile::exists(journal)) ++insideWrite;

        Store store(home.path());
        const QStringList found = problems(store.db, initialStock);
        ASSERT_TRUE(found.isEmpty()) << "after kill " << kill << ":\n" << text(found.join('\n'));
    }

    Store store(home.path());
    const auto count = [&](const char* sql) { return store.db.scalar(sql).toInt(); };
    const int checkouts = count("select count(*) from fy_xhhzb");
    const int recharges = count("select count(*) from fy_czb where ckbz='储值卡充值'");
    const int replacements = count("select count(*) from fy_hkb");
    std::cout << "[ kill     ] committed: " << checkouts << " checkouts and reversals, " << recharges
              << " recharges, " << replacements << " replacements; " << insideWrite
              << " kills inside a write transaction" << std::endl;
    // The kills must have met the counter at work, or they proved nothing.
    EXPECT_GT(checkouts, 0);
    EXPECT_GT(recharges, 0);
    if (kills >= 100) {
        EXPECT_GT(insideWrite, 0);
    }
}

} // namespace
