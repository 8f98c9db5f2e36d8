#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QSet>

#include "accounts/reconciliation_ops.h"
#include "atomic/store_backend.h"
#include "core/money.h"

// Two counters working at the same moment on the same few cards: every serial number is taken
// once, every card's balance is its opening balance plus its deposits minus what was paid from it
// to the cent, never below zero, and every operation a counter reported as done is in the store.

namespace {

qint64 cents(const QVariant& v) {
    return qRound64(v.toDouble() * 100);
}

// Each counter with its own operator, as a shop runs them; or both logged in as one operator, so
// that both take serial numbers of one sequence.
enum class Operators { OnePerCounter, Shared };

class CountersAtOnce : public ::testing::TestWithParam<std::tuple<Backend, Operators>> {};

TEST_P(CountersAtOnce, NothingIsLostOrTakenTwice) {
    const auto [backend, operators] = GetParam();
    if (const auto reason = backendUnavailable(backend)) GTEST_SKIP() << text(*reason);
    auto w = openWorld(backend);
    Database& db = w->db;

    // A handful of cards with plain schemes, so that what is paid in is what is credited.
    const QStringList cards{"8001", "8002"};
    for (const QString& fykh : cards) {
        ASSERT_TRUE(db.exists("select fykh from fy_khkhb where fykh= :k", {{":k", fykh}})) << text(fykh);
        db.exec("update fy_khkhb set yhfs='',yhfssm='',kxhje=50 where fykh= :k", {{":k", fykh}});
    }
    QMap<QString, qint64> opening;
    for (const QString& fykh : cards)
        opening[fykh] = cents(db.scalar("select kxhje from fy_khkhb where fykh= :k", {{":k", fykh}}));
    // The opening balances set above are the only thing the records do not give; whatever the
    // counters do must keep every card exactly that far from its records.
    const auto differences = [&db] {
        const auto r = reconcileAccounts(db);
        EXPECT_TRUE(r.ok()) << text(r.message());
        QMap<QString, qint64> out;
        if (r.ok())
            for (const AccountDifference& d : r.value().differences)
                out[d.fykh + " " + d.item] = qRound64(d.difference() * 100);
        return out;
    };
    const QMap<QString, qint64> openingDifferences = differences();
    const qint64 lastDeposit = db.scalar("select coalesce(max(iid),0) from fy_czb").toLongLong();
    const qint64 lastCheckout = db.scalar("select coalesce(max(iid),0) from fy_xhhzb").toLongLong();
    // The counters find the store through the settings file, as the program does.
    ASSERT_TRUE(w->settings.save());

    const int operations = envInt("MULAN_LOAD_OPERATIONS", 300);
    QList<QProcess*> counters;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        const QString number = operators == Operators::Shared ? "001" : QString::number(101 + i);
        QStringList args{w->home(), QString::number(17 + i), QString::number(operations), number};
        args << cards;
        p->start(ATOMIC_LOAD_CHILD, args);
        ASSERT_TRUE(p->waitForStarted()) << text(p->errorString());
        counters << p;
    }
    QStringList reported;
    QMap<QString, int> refusals;
    for (QProcess* p : counters) {
        ASSERT_TRUE(p->waitForFinished(20 * 60 * 1000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            if (line.startsWith("done ")) reported << QString::fromUtf8(line.mid(5));
            if (line.startsWith("refused ")) ++refusals[QString::fromUtf8(line.mid(8))];
        }
        delete p;
    }
    std::printf("%lld operations done\n", qint64(reported.size()));
    for (auto it = refusals.constBegin(); it != refusals.constEnd(); ++it)
        std::printf("%d refused: %s\n", it.value(), qPrintable(it.key().left(100)));
    EXPECT_GT(reported.size(), operations / 2);
    // The only refusal is the one the checks give: a counter never fails for another's work.
    for (auto it = refusals.constBegin(); it != refusals.constEnd(); ++it)
        EXPECT_EQ(it.key(), "储值卡余额不足，请先充值，再消费") << it.value() << " times";

    // Every serial once, in the store as well as among the counters' reports.
    const QSet<QString> unique(reported.begin(), reported.end());
    EXPECT_EQ(unique.size(), reported.size()) << "a serial number was reported twice";
    EXPECT_FALSE(db.exists("select pzhm from fy_xhhzb group by pzhm having count(*)>1"));
    EXPECT_FALSE(db.exists("select jylsh from fy_czb group by jylsh having count(*)>1"));
    QSet<QString> stored;
    for (const Row& r : db.rows("select pzhm as serial from fy_xhhzb where iid> :i", {{":i", lastCheckout}}))
        stored << r.value("serial").toString();
    for (const Row& r : db.rows("select jylsh as serial from fy_czb where iid> :i", {{":i", lastDeposit}}))
        stored << r.value("serial").toString();
    EXPECT_EQ(stored, unique) << "what the counters reported and what the store holds differ";

    EXPECT_EQ(differences(), openingDifferences) << "a card moved other than its records say";
    for (const QString& fykh : cards) {
        const qint64 deposits = cents(db.scalar("select sum(kxhje) from fy_czb where fykh= :k and iid> :i",
                                                {{":k", fykh}, {":i", lastDeposit}}));
        const qint64 paid = cents(db.scalar("select sum(ckje) from fy_xhhzb where fykh= :k and iid> :i",
                                            {{":k", fykh}, {":i", lastCheckout}}));
        const qint64 balance = cents(db.scalar("select kxhje from fy_khkhb where fykh= :k", {{":k", fykh}}));
        EXPECT_EQ(balance, opening[fykh] + deposits - paid) << "card " << text(fykh);
        EXPECT_GE(balance, 0) << "card " << text(fykh);
        // Every checkout and recharge records the balance it found and the one it left. Done one
        // after the other, they form one path from the opening balance to the closing one; two
        // that both found the same balance (each checked against a balance the other was changing)
        // leave a step that starts twice from one value.
        QMap<qint64, int> outMinusIn;
        for (const Row& r :
             db.rows("select yye,xye from fy_xhhzb where fykh= :k and iid> :i union all "
                     "select yye,xye from fy_czb where fykh= :k2 and iid> :j",
                     {{":k", fykh}, {":k2", fykh}, {":i", lastCheckout}, {":j", lastDeposit}})) {
            ++outMinusIn[cents(r.value("yye"))];
            --outMinusIn[cents(r.value("xye"))];
        }
        ++outMinusIn[balance];
        --outMinusIn[opening[fykh]];
        for (auto it = outMinusIn.constBegin(); it != outMinusIn.constEnd(); ++it)
            EXPECT_EQ(it.value(), 0) << "card " << text(fykh) << ": the balance " << it.key() / 100.0
                                     << " was left " << -it.value() << " times more than it was found";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CountersAtOnce,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::Values(Operators::OnePerCounter, Operators::Shared)),
                         [](const auto& info) {
                             return std::string(backendName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == Operators::Shared ? "_SharedOperator"
                                                                                  : "_OperatorPerCounter");
                         });

} // namespace
