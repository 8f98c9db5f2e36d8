#include "core/session.h"
#include "core/store.h"
#include "issue_support.h"
#include "support/headless_counter.h"

#include <QMutex>
#include <QThread>
#include <atomic>

namespace {

// One counter program: its own connection to the world's store (its file, or its PostgreSQL
// database, as the world's settings file names it), its own services.
struct Counter : HeadlessCounter {
    Counter(const QString& home, const QString& name, const QString& operatorNumber)
        : HeadlessCounter(home, name) {
        QString error;
        opened = open(&error);
        if (!opened) failures << "open: " + error;
        session.operatorNumber = operatorNumber;
    }
    bool opened = false;
    QStringList failures;
};

// Two programs on one file issue cards at the same moment: every issue either lands whole or is
// refused, and none is lost to "database is locked".
TEST(CardIssue, TwoProgramsIssuingIntoOneFileLoseNone) {
    TestWorld w(true);
    ASSERT_TRUE(w.settings.save());
    constexpr int kEach = 500;
    std::atomic<int> issued{0};
    QStringList failures;
    QMutex failuresLock;
    auto run = [&](int program) {
        Counter counter(w.home(), QString("counter%1").arg(program), QString("00%1").arg(program));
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
