#include "data_generator.h"

#include "core/settings.h"
#include "core/store.h"
#include "maintenance/backup_ops.h"
#include "maintenance/store_copy.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A generated shop of 200,000 members, each with one deposit and two consumptions. The backup
// (copy of the open database and its read-back check) is reported against a plain copy of the same
// file: `x_file_copy` is how many plain copies one checked backup costs.
struct Shop {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    Settings settings;
    Database db{"bench"};
    std::shared_ptr<StoreCopier> copier;
    double plainCopyMs = 0;

    Shop() {
        settings.admin_password = "8888";
        QString error;
        if (!openStore(db, dir.path(), settings, clock, &error, false)) qFatal("%s", qPrintable(error));
        generateShop(db, clock, 200000, 1, 2);
        copier = storeCopier(dir.path(), settings, clock).value();
        QDir().mkpath(folder());
        // The plain copy's time: the best of three, so a cold cache does not flatter the ratio.
        for (int i = 0; i < 3; ++i) {
            const QString target = QDir(folder()).filePath("plain.db");
            QFile::remove(target);
            QElapsedTimer t;
            t.start();
            if (!QFile::copy(storeFilePath(dir.path()), target)) qFatal("plain copy failed");
            const double ms = t.nsecsElapsed() / 1e6;
            plainCopyMs = i == 0 ? ms : std::min(plainCopyMs, ms);
        }
    }
    QString folder() const { return QDir(dir.path()).filePath("backup"); }
};

Shop& shop() {
    static Shop s;
    return s;
}

void runBackup(benchmark::State& state, CopyCheck check) {
    Shop& s = shop();
    const QString file = manualBackupFile(*s.copier, s.folder());
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto written = writeCheckedCopy(*s.copier, file, check);
        totalMs += t.nsecsElapsed() / 1e6;
        if (!written) state.SkipWithError(written.message().toStdString().c_str());
    }
    state.counters["db_MB"] = QFileInfo(storeFilePath(s.dir.path())).size() / 1e6;
    state.counters["plain_copy_ms"] = s.plainCopyMs;
    state.counters["x_file_copy"] = totalMs / static_cast<double>(state.iterations()) / s.plainCopyMs;
}

void BM_BackupWithFullCheck(benchmark::State& state) {
    runBackup(state, CopyCheck::Full);
}
BENCHMARK(BM_BackupWithFullCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupWithQuickCheck(benchmark::State& state) {
    runBackup(state, CopyCheck::Quick);
}
BENCHMARK(BM_BackupWithQuickCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
