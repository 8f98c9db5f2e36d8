#include "core/session.h"
#include "core/store.h"
#include "issue_support.h"

#include <QMutex>
#include <QThread>
#include <atomic>

namespace {

// One counter program: its own connection to the shared file, its own services.
struct Counter {
    // The settings name the world's store: its file, or its PostgreSQL database.
    explicit Counter(const QString& home, const Settings& shop, const QString& name, QString operatorNumber)
        : settings(shop), clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0))),
          db(name), services{db, session, settings, clock, prompt, sms, reports} {
        session.operatorNumber = std::move(operatorNumber);
        QString error;
        opened = openStore(db, home, settings, clock, &error, false);
        if (!opened) failures << "open: " + error;
    }
    Settings settings;
    FixedClock clock;
    ScriptedPrompt prompt;
    NoSmsDevice sms;
    RecordingReportRenderer reports;
    Session session;
    Database db;
    Services services;
    bool opened = false;
    QStringList failures;
};

// Two programs on one file issue cards at the same moment: every issue either lands whole or is
// refused, and none is lost to "database is locked".
TEST(CardIssue, TwoProgramsIssuingIntoOneFileLoseNone) {
    TestWorld w(true);
    constexpr int kEach = 500;
    std::atomic<int> issued{0};
    QStringList failures;
    QMutex failuresLock;
    auto run = [&](int program) {
        Counter counter(w.home(), w.settings, QString("counter%1").arg(program), QString("00%1").arg(program));
        for (int i = 0; i < kEach && counter.opened; ++i) {
            const auto done = issueCard(counter.services, newMember(QString("P%1-%2").arg(program).arg(i)),
                                        cashPayment(1000));
            if (done.ok()) {
                ++issued;
            } else {
                counter.failures << done.message();
            }
        }
        QMutexLocker lock(&failuresLock);
        failures << counter.failures;
    };
    std::unique_ptr<QThread> first(QThread::create(run, 1));
    std::unique_ptr<QThread> second(QThread::create(run, 2));
    first->start();
    second->start();
    first->wait();
    second->wait();
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    EXPECT_EQ(issued.load(), 2 * kEach);
    EXPECT_EQ(w.count("fy_khkhb", "fykh like 'P%'"), 2 * kEach);
    EXPECT_EQ(w.count("fy_czb", "fykh like 'P%'"), 2 * kEach);
    EXPECT_EQ(w.scalar("select count(distinct jylsh) from fy_sffsb where fykh like 'P%'").toInt(), 2 * kEach);
}

} // namespace
