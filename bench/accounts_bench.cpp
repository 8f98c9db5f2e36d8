/*
 * Measures reconciliation of a whole generated shop and statements of single cards on SQLite,
 * printing the results. A migrated copy of the cached generated shop is built once in the
 * temporary folder and reused on later runs. The run opens that copy and prints the row counts of
 * cards, consumptions and deposits. It then reconciles every card `MULAN_BENCH_RUNS` times,
 * reporting time, progress calls and memory each time. Last it times statements for up to 200
 * random cards and prints their median, 95th percentile and maximum.
 */
#include "data_generator.h"

#include "accounts/reconciliation_ops.h"
#include "accounts/statement_ops.h"
#include "core/schema.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

// The reconciliation of the whole generated shop (200,000 members, 600,000 deposits, 1,000,000
// consumptions; MULAN_BENCH_MEMBERS makes a smaller one) and the statement of single cards, on
// SQLite. Targets: the whole check in 10 s with memory bounded by the number of cards; the
// statement of one card in 50 ms.

namespace {

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    // Only a positive integer counts; an unset, unparsable, zero or negative value gives
    // `fallback`.
    return ok && v > 0 ? v : fallback;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The second field of `statm` is the number of resident pages. If the file cannot be read,
    // both stay 0 and the result is 0.
    statm >> pages >> resident;
    // Assumes 4096-byte pages and reports decimal megabytes; for example, 50,000 pages gives 204.8
    // MB.
    return double(resident) * 4096 / 1e6;
}

double peakMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        // `VmHWM` is the peak resident set, given in kB.
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1e3;
        }
        // Skips the rest of a line that did not match, up to 4096 characters, so the next read is
        // the next key.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// The generated shop brought to this program's schema once and kept beside it.
QString migratedShopHome(const Clock& clock, const Settings& settings, int members) {
    const QString source = cachedShopFile(clock, members, 3, 5, 2);
    const QString home = QDir::temp().filePath(
        QString("mulan-accountsbench-%1-v%2").arg(members).arg(schema::kCurrentVersion));
    // An existing store file is reused exactly as it is; the copy, permission change and migration
    // below happen only the first time.
    if (QFile::exists(storeFilePath(home))) return home;
    QDir(home).removeRecursively();
    QDir(home).mkpath("dat");
    if (!QFile::copy(source, storeFilePath(home))) qFatal("cannot copy the generated shop");
    // The copy is made readable and writable by the owner only, before the store is opened.
    QFile::setPermissions(storeFilePath(home), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Database db("accounts_bench_migration");
    QString error;
    // Opening the copy once with `openStore` is what brings it to this program's schema; the
    // connection is closed right afterwards.
    if (!openStore(db, home, settings, clock, &error, false)) qFatal("%s", qPrintable(error));
    db.close();
    return home;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A fixed clock keeps dates in the generated shop and in the checks the same from run to run.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    Settings settings;
    settings.admin_password = "8888";
    const int members = envInt("MULAN_BENCH_MEMBERS", 200000);
    const QString home = migratedShopHome(clock, settings, members);
    Database db("accounts_bench");
    QString error;
    if (!openStore(db, home, settings, clock, &error, false)) qFatal("%s", qPrintable(error));
    std::printf("shop: %d cards, %s consumptions, %s deposits\n",
                db.scalar("select count(*) from fy_khkhb").toInt(),
                qPrintable(db.scalar("select count(*) from fy_xhhzb").toString()),
                qPrintable(db.scalar("select count(*) from fy_czb").toString()));

    // The number of runs defaults to 2.
    for (int run = 1; run <= envInt("MULAN_BENCH_RUNS", 2); ++run) {
        const double before = residentMb();
        QElapsedTimer t;
        t.start();
        int steps = 0;
        // The progress callback only counts its calls and always returns true.
        const auto r = reconcileAccounts(db, [&](int, int) {
            ++steps;
            return true;
        });
        const qint64 ms = t.elapsed();
        if (!r) qFatal("%s", qPrintable(r.message()));
        std::printf("reconciliation run %d: %lld ms, %d cards, %lld differences, %d progress calls, resident "
                    "%.0f -> %.0f MB, peak %.0f MB\n",
                    run, ms, r.value().cardsChecked, qint64(r.value().differences.size()), steps, before,
                    residentMb(), peakMb());
    }

    std::vector<double> times;
    // Up to 200 random cards are drawn; a smaller shop gives fewer.
    const QList<Row> cards = db.rows("select fykh from fy_khkhb order by random() limit 200");
    for (const Row& card : cards) {
        QElapsedTimer t;
        t.start();
        const auto s = accountStatement(db, card.value("fykh").toString(), {});
        // The time is recorded before the result is checked, so a failure aborts only after its
        // time is already stored.
        times.push_back(t.nsecsElapsed() / 1e6);
        if (!s) qFatal("%s", qPrintable(s.message()));
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        std::printf("statement of one card (%zu cards): median %.2f ms, 95th %.2f ms, max %.2f ms\n",
                    times.size(), times[times.size() / 2], times[times.size() * 95 / 100], times.back());
    return 0;
}
