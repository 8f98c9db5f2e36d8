#include "data_generator.h"

#include "core/serials.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One generated shop of 20,000 members with a year of deposits and consumptions, shared by the
// benchmarks. Targets: a serial number in under 1 ms and a member look-up in under 5 ms at this size.
struct Shop {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    Settings settings;
    Database db{"bench"};
    Shop() {
        settings.admin_password = "8888";
        QString error;
        if (!openStore(db, dir.path(), settings, clock, &error, false)) qFatal("%s", qPrintable(error));
        generateShop(db, clock, 20000, 3, 10);
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

void BM_NextSerialOnBusyDay(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nextSerial(s.db, SerialKind::Consumption, "001", s.clock.today()));
    }
}
BENCHMARK(BM_NextSerialOnBusyDay)->Unit(benchmark::kMicrosecond);

void BM_MemberLookUpByPhonePrefix(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            s.db.rows("select * from fy_khkhb where cphm like :c order by iid", {{":c", "13800012%"}}));
    }
}
BENCHMARK(BM_MemberLookUpByPhonePrefix)->Unit(benchmark::kMicrosecond);

void BM_BirthdayFilter(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.db.rows("select * from fy_khkhb where csrq= :r order by iid", {{":r", "03-05"}}));
    }
}
BENCHMARK(BM_BirthdayFilter)->Unit(benchmark::kMicrosecond);

void BM_DayTakings(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.db.scalar("select sum(ssje) as expr1001 from fy_xhhzb where drq>= :a and drq<= :b",
                                             {{":a", s.clock.today().addDays(-30)}, {":b", s.clock.today()}}));
    }
}
BENCHMARK(BM_DayTakings)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
