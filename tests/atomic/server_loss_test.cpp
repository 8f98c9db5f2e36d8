// A counter on the shared server when the server goes away: its session ended by the server, or
// the whole server restarted in the middle of a run. Every checkout reported done is stored once,
// none twice, the balance ends exact, and the counter goes on without a restart.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>

#include "atomic/store_backend.h"
#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "core/operation.h"

namespace {

std::unique_ptr<TestWorld> serverWorld() {
    if (const auto why = backendUnavailable(Backend::Postgres)) return nullptr;
    return openWorld(Backend::Postgres);
}

#define SERVER_WORLD(w)                                                                                      \
    auto w = serverWorld();                                                                                  \
    if (!w) GTEST_SKIP() << text(*backendUnavailable(Backend::Postgres))

ItemMember member(TestWorld& w, const QString& fykh) {
    const auto card = w.db.row("select * from fy_khkhb where fykh= :k", {{":k", fykh}});
    const auto factors = levelFactors(w.db, card->value("fydj").toString());
    return {fykh,
            card->value("fyxm").toString(),
            card->value("fydj").toString(),
            card->value("yhfs").toString(),
            card->value("cphm").toString(),
            card->value("ppxh").toString(),
            factors.value()};
}

// The counter's steps for one checkout of one 修眉 paid from the card; the first refusal is returned.
Outcome<SettlementResult> checkout(TestWorld& w, const QString& fykh) {
    using R = Outcome<SettlementResult>;
    ItemMember m;
    try {
        m = member(w, fykh);
    } catch (const DbError& e) {
        return R::refuse(e.message()); // the window's own read met the server down
    }
    if (const auto cleared = clearItemList(w.db); !cleared) return R::refuse(cleared.message());
    const auto goods = goodsByName(w.db, QStringLiteral("修眉"));
    if (!goods) return R::refuse(goods.message());
    if (const auto added = addLine(w.services, m, *goods.value(), "1", LineKind::Sale); !added)
        return R::refuse(added.message());
    Payment p;
    p.mode = PaymentMode::StoredValue;
    p.due = itemTotal(w.db).value();
    p.dueText = QString::number(p.due, 'f', 2);
    return settleCheckout(w.services, {{m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh}, p, {}, {}});
}

double balance(Database& db, const QString& fykh) {
    return db.scalar("select kxhje from fy_khkhb where fykh= :k", {{":k", fykh}}).toDouble();
}

// Ends this counter's session from another connection, as an administrator or a server shutting
// down would.
void endSession(TestWorld& w) {
    const qlonglong pid = w.db.scalar("select pg_backend_pid()").toLongLong();
    Database admin("server_loss_admin");
    QString error;
    ASSERT_TRUE(w.openAnotherConnection(admin, &error)) << text(error);
    admin.exec("select pg_terminate_backend(:pid)", {{":pid", pid}});
    // The server needs a moment to end it.
    for (int i = 0; i < 50 && admin.exists("select 1 from pg_stat_activity where pid= :pid", {{":pid", pid}});
         ++i)
        QThread::msleep(20);
}

} // namespace

TEST(ServerLoss, ASessionEndedBetweenTwoCheckoutsIsReopenedAndTheSecondCheckoutLandsOnce) {
    SERVER_WORLD(w);
    const double before = balance(w->db, "8001");
    const auto first = checkout(*w, "8001");
    ASSERT_TRUE(first.ok()) << text(first.message());
    const double charge = before - first->balanceAfter;
    ASSERT_GT(charge, 0);

    endSession(*w);
    const int generation = w->db.generation();
    const auto second = checkout(*w, "8001");
    ASSERT_TRUE(second.ok()) << text(second.message());
    EXPECT_GT(w->db.generation(), generation) << "the counter opened a new connection";
    EXPECT_FALSE(w->db.isLost());
    EXPECT_EQ(w->count("fy_xhhzb", "pzhm= :a or pzhm= :b", {{":a", first->pzhm}, {":b", second->pzhm}}), 2);
    EXPECT_NEAR(balance(w->db, "8001"), before - 2 * charge, 0.001);
}

TEST(ServerLoss, AListLostWithTheSessionIsNeverSettledHalf) {
    SERVER_WORLD(w);
    const double before = balance(w->db, "8001");
    const ItemMember m = member(*w, "8001");
    ASSERT_TRUE(clearItemList(w->db));
    const auto goods = goodsByName(w->db, QStringLiteral("修眉"));
    ASSERT_TRUE(addLine(w->services, m, *goods.value(), "2", LineKind::Sale));
    const int checkouts = w->count("fy_xhhzb");

    endSession(*w);
    Payment p;
    p.mode = PaymentMode::StoredValue;
    p.due = 60;
    p.dueText = "60.00";
    const auto settled =
        settleCheckout(w->services, {{m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh}, p, {}, {}});
    ASSERT_FALSE(settled.ok());
    EXPECT_TRUE(settled.message().contains(QStringLiteral("未完成的单据"))) << text(settled.message());
    EXPECT_EQ(w->count("fy_xhhzb"), checkouts);
    EXPECT_DOUBLE_EQ(balance(w->db, "8001"), before);

    // The operator enters the list again and it settles.
    const auto again = checkout(*w, "8001");
    ASSERT_TRUE(again.ok()) << text(again.message());
    EXPECT_EQ(w->count("fy_xhhzb"), checkouts + 1);
}

TEST(ServerLoss, AReadAfterTheSessionEndedIsAnsweredOnANewConnection) {
    SERVER_WORLD(w);
    endSession(*w);
    const auto cards = readList(w->db, "select fykh from fy_khkhb where fykh= :k", {{":k", "8001"}});
    ASSERT_TRUE(cards.ok()) << text(cards.message());
    EXPECT_EQ(cards->size(), 1);
    // A grid's own read outside any operation is asked again on a new connection too.
    endSession(*w);
    EXPECT_EQ(w->db.scalar("select count(*) from fy_khkhb where fykh='8001'").toInt(), 1);
}

TEST(ServerLoss, ALookUpOfACommitAnswersWhetherItLanded) {
    SERVER_WORLD(w);
    {
        Transaction tx(w->db);
        w->db.exec("update fy_khkhb set kxhje=kxhje where fykh='8001'");
        tx.commit();
    }
    const qint64 committed = w->db.transactionId();
    ASSERT_NE(committed, 0);
    EXPECT_EQ(w->db.landed(committed), Database::Landed::Yes);
    qint64 rolledBack = 0;
    {
        Transaction tx(w->db);
        rolledBack = w->db.scalar("select txid_current()").toLongLong();
        w->db.exec("update fy_khkhb set kxhje=kxhje where fykh='8001'");
    }
    EXPECT_EQ(w->db.landed(rolledBack), Database::Landed::No);
    EXPECT_EQ(w->db.landed(0), Database::Landed::Unknown);
}

// MULAN_TEST_PG_RESTART is the command that restarts the test server (the test script sets it for
// the server it starts).
TEST(ServerLoss, ACheckoutRunThroughAServerRestartStoresEachReportedCheckoutOnce) {
    const QStringList restart = qEnvironmentVariable("MULAN_TEST_PG_RESTART").split(' ', Qt::SkipEmptyParts);
    if (restart.isEmpty())
        GTEST_SKIP() << "MULAN_TEST_PG_RESTART does not say how to restart the test server";
    SERVER_WORLD(w);
    // On a loaded machine the restart command may take long to take the server down, and the
    // counter goes on checking out meanwhile: the card must not run dry before the restart.
    w->db.exec("update fy_khkhb set kxhje = 1000000 where fykh = '8001'");
    const double before = balance(w->db, "8001");
    const int stored = w->count("fy_xhhzb");
    const int wanted = envInt("MULAN_RESTART_CHECKOUTS", 30);

    QProcess restarting;
    bool restartStarted = false;
    int generationAtRestart = 0;
    QStringList done;
    int refused = 0, unknown = 0, doneAfterRestart = 0;
    QMap<QString, int> reasons; // why the counter was refused, for the failure message
    const auto reasonList = [&] {
        std::string out;
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
            out += "\n  " + std::to_string(it.value()) + " × " + it.key().toStdString();
        return out;
    };
    double charge = 0;
    QElapsedTimer clock;
    clock.start();
    // Checkouts go on until the restart is over and some were done on the new connection: a fast
    // counter may finish the wanted number before the server has even gone down.
    const auto going = [&] {
        // QProcess learns that the restart ended only when asked (there is no event loop here).
        const bool restartOver = restarting.state() == QProcess::NotRunning || restarting.waitForFinished(0);
        return done.size() < wanted || !restartOver || doneAfterRestart < 3;
    };
    // A loaded machine may take minutes to stop and start the server (its shutdown checkpoint).
    while (going() && clock.elapsed() < 400000) {
        if (!restartStarted && done.size() == wanted / 3) {
            restarting.start(restart.first(), restart.mid(1));
            ASSERT_TRUE(restarting.waitForStarted()) << text(restarting.errorString());
            restartStarted = true;
            generationAtRestart = w->db.generation();
        }
        // Past the wanted number the counter only waits for the restart: at a counter's pace.
        if (done.size() >= wanted) QThread::msleep(20);
        const auto out = checkout(*w, "8001");
        if (out.ok()) {
            if (done.isEmpty()) charge = before - out->balanceAfter;
            done << out->pzhm;
            // Done on a connection opened after the server went down.
            if (restartStarted && w->db.generation() > generationAtRestart) ++doneAfterRestart;
            continue;
        }
        ++refused;
        ++reasons[out.message().left(200)];
        if (out.message().contains(QStringLiteral("无法确定"))) ++unknown;
        QThread::msleep(200);
    }
    restarting.waitForFinished(60000);
    ASSERT_TRUE(restartStarted) << "the run never reached the restart";
    ASSERT_EQ(restarting.exitCode(), 0) << restarting.readAllStandardError().toStdString();
    ASSERT_GE(done.size(), wanted) << "refused " << refused
                                   << " times; the counter did not recover:" << reasonList();
    EXPECT_GE(doneAfterRestart, 3) << "the run ended after " << clock.elapsed() << " ms, refused " << refused
                                   << " times:" << reasonList();

    Database reader("server_loss_reader");
    QString error;
    ASSERT_TRUE(w->openAnotherConnection(reader, &error)) << text(error);
    for (const QString& pzhm : done)
        EXPECT_EQ(reader.scalar("select count(*) from fy_xhhzb where pzhm= :p", {{":p", pzhm}}).toInt(), 1)
            << text(pzhm);
    const int now = reader.scalar("select count(*) from fy_xhhzb").toInt();
    // A checkout reported as of unknown fate may have landed; nothing else may have.
    EXPECT_GE(now - stored, done.size());
    EXPECT_LE(now - stored, done.size() + unknown);
    EXPECT_NEAR(balance(reader, "8001"), before - (now - stored) * charge, 0.001);
}

// Statements with parameters are prepared on the server once per connection and run again by name,
// so a repeated statement costs one round trip; each run binds only its own values.
TEST(ServerLoss, AStatementIsPreparedOncePerConnectionAndBindsOnlyItsOwnValues) {
    SERVER_WORLD(w);
    const QString sum = "select cast(:a as integer) + coalesce(cast(:b as integer), 0)";
    const QString prepared = "select count(*) from pg_prepared_statements where statement like :s";
    EXPECT_EQ(w->db.scalar(sum, {{":a", 1}, {":b", 2}}).toInt(), 3);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(w->db.scalar(sum, {{":a", i}, {":b", 1}}).toInt(), i + 1);
    EXPECT_EQ(w->db.scalar(prepared, {{":s", "%coalesce%"}}).toInt(), 1);
    // A value left out is null, never the one the previous run bound.
    EXPECT_EQ(w->db.scalar(sum, {{":a", 5}}).toInt(), 5);

    // A refused write leaves the statement usable.
    w->db.exec("create temporary table unique_probe(k text primary key)");
    const QString probe = "insert into unique_probe(k) values(:k)";
    EXPECT_EQ(w->db.execAffected(probe, {{":k", "a"}}), 1);
    EXPECT_THROW(w->db.execAffected(probe, {{":k", "a"}}), DbError);
    EXPECT_EQ(w->db.execAffected(probe, {{":k", "b"}}), 1);

    // A new connection prepares its statements afresh.
    endSession(*w);
    EXPECT_EQ(w->db.scalar(sum, {{":a", 7}, {":b", 1}}).toInt(), 8);
    EXPECT_EQ(w->db.scalar(prepared, {{":s", "%coalesce%"}}).toInt(), 1);
}
