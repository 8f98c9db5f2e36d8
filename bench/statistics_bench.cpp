#include "data_generator.h"

#include "core/list_export.h"
#include "core/query_page.h"
#include "core/rows_model.h"
#include "core/schema.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/workbook_writer.h"
#include "statistics/consumption_stats_ops.h"
#include "statistics/goods_stats_ops.h"
#include "statistics/shift_ops.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>

namespace {

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096;
}

// The generated shop brought to this program's schema once and kept beside it, so that the
// indexes of the migrations are built once, not at every run. A new schema version makes a new
// copy; delete the folder to rebuild it after changing a migration step of the same version.
QString migratedShopHome(const Clock& clock, const Settings& settings, int members) {
    const QString source = cachedShopFile(clock, members, 3, 5, 2);
    const QString home =
        QDir::temp().filePath(QString("mulan-statbench-%1-v%2").arg(members).arg(schema::kCurrentVersion));
    if (QFile::exists(storeFilePath(home))) return home;
    QDir(home).removeRecursively();
    QDir(home).mkpath("dat");
    if (!QFile::copy(source, storeFilePath(home))) qFatal("cannot copy the generated shop");
    QFile::setPermissions(storeFilePath(home), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Database db("statistics_bench_migration");
    QString error;
    if (!openStore(db, home, settings, clock, &error, false)) qFatal("%s", qPrintable(error));
    db.close();
    return home;
}

// The generated shop (200,000 members, 1,600,000 payments, 2,000,000 consumption lines over the
// year before 2024-03-05; MULAN_BENCH_MEMBERS makes a smaller one), read only. Targets: the shift
// figures of a month with their chart in 20 ms; a month of consumption lines counted and its first
// page shown in 100 ms within bounded memory; the members' ranking and the goods summary of a year
// in 300 ms; the goods summary, the checkouts and the shift deposits of a month in 100 ms; a full
// sheet (65,535 rows) exported in 2 s.
struct Shop {
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    Settings settings;
    Database db{"statistics_bench"};

    Shop() {
        settings.admin_password = "8888";
        const QString home = migratedShopHome(clock, settings, envInt("MULAN_BENCH_MEMBERS", 200000));
        QString error;
        if (!openStore(db, home, settings, clock, &error, false)) qFatal("%s", qPrintable(error));
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

// Arg 0: a day (the day before the clock's), 1: a month (February 2024), 2: the year.
ShiftFilter shiftFilterOf(int period) {
    if (period == 0) return {"2024-03-04", "0:00:00", "2024-03-04", "23:59:59", {}};
    if (period == 1) return {"2024-02-01", "0:00:00", "2024-02-29", "23:59:59", {}};
    return {"2023-03-05", "0:00:00", "2024-03-05", "23:59:59", {}};
}

ConsumptionFilter consumptionFilterOf(int period) {
    ConsumptionFilter f;
    f.from = period == 1 ? "2024-02-01" : period == 0 ? "2024-03-04" : "2023-03-05";
    f.to = period == 1 ? "2024-02-29" : period == 0 ? "2024-03-04" : "2024-03-05";
    return f;
}

const QList<GridColumn> kLineColumns{{"pzhm", "消费单号"}, {"fykh", "会员卡号"}, {"fyxm", "会员姓名"},
                                     {"fydj", "会员等级"}, {"spmc", "商品名称"}, {"dj", "单价"},
                                     {"zzl", "折扣率"},    {"zhdj", "折后单价"}, {"sl", "数量"},
                                     {"hjje", "合计金额"}, {"ygxm", "员工"},     {"drq", "消费日期"},
                                     {"sj", "消费时间"},   {"czy", "操作员"}};

// The figures of the comprehensive statistics (arg 0: a day, 1: a month), then the same with the
// takings per day for its chart, as the window reads them.
void BM_ShiftFigures(benchmark::State& state) {
    Shop& s = shop();
    const ShiftFilter f = shiftFilterOf(int(state.range(0)));
    int payments = 0;
    for (auto _ : state) {
        const auto figures = shiftFigures(s.db, f);
        if (!figures) qFatal("shift figures failed");
        payments = figures->payments;
    }
    state.counters["payments"] = payments;
}
BENCHMARK(BM_ShiftFigures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShiftFiguresWithChart(benchmark::State& state) {
    Shop& s = shop();
    const ShiftFilter f = shiftFilterOf(int(state.range(0)));
    const auto period = shiftPeriod(f).value();
    for (auto _ : state) {
        const auto figures = shiftFigures(s.db, f);
        const auto takings = dailyTakings(s.db, period.from, period.to, f.czy);
        if (!figures || !takings) qFatal("shift figures failed");
        benchmark::DoNotOptimize(takings);
    }
}
BENCHMARK(BM_ShiftFiguresWithChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What "查询" of a list window does: count the rows, show the first page, read the totals.
struct Shown {
    int rows = 0;
    double growth = 0;
};
Shown showList(Database& db, const QueryStatements& q, bool withTotals) {
    QueryModel model(db, kLineColumns);
    const double before = residentBytes();
    const auto counted = model.setQuery(q.list.paged());
    if (!counted) qFatal("%s", qPrintable(counted.message()));
    const int count = counted.value();
    for (int r = 0; r < std::min(count, QueryModel::kPageSize); ++r)
        benchmark::DoNotOptimize(model.rowAt(r));
    if (withTotals && q.totals && !readTotals(db, *q.totals)) qFatal("totals failed");
    return {count, residentBytes() - before};
}

void BM_ShiftDepositsList(benchmark::State& state) {
    Shop& s = shop();
    const auto q = shiftDepositsQuery(shiftFilterOf(int(state.range(0)))).value();
    Shown shown;
    for (auto _ : state)
        shown = showList(s.db, q, true);
    state.counters["rows"] = shown.rows;
}
BENCHMARK(BM_ShiftDepositsList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The consumption lines of a period into the grid: count and first page (arg 1: without the
// totals; the totals are measured apart).
void BM_ConsumptionLinesGrid(benchmark::State& state) {
    Shop& s = shop();
    const auto q = consumptionLinesQuery(consumptionFilterOf(int(state.range(0)))).value();
    Shown shown;
    double peak = 0;
    for (auto _ : state) {
        shown = showList(s.db, q, false);
        peak = std::max(peak, shown.growth);
    }
    state.counters["rows"] = shown.rows;
    state.counters["rss_growth_MB"] = peak / 1e6;
}
BENCHMARK(BM_ConsumptionLinesGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same grid scrolled to its end at once: the count, then the last page, read backwards.
void BM_ConsumptionLinesLastPage(benchmark::State& state) {
    Shop& s = shop();
    const auto q = consumptionLinesQuery(consumptionFilterOf(int(state.range(0)))).value();
    int rows = 0;
    for (auto _ : state) {
        QueryModel model(s.db, kLineColumns);
        rows = model.setQuery(q.list.paged()).value();
        for (int r = std::max(0, rows - QueryModel::kPageSize); r < rows; ++r)
            benchmark::DoNotOptimize(model.rowAt(r));
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ConsumptionLinesLastPage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ConsumptionLinesTotals(benchmark::State& state) {
    Shop& s = shop();
    const auto q = consumptionLinesQuery(consumptionFilterOf(int(state.range(0)))).value();
    for (auto _ : state)
        if (!readTotals(s.db, *q.totals)) qFatal("totals failed");
}
BENCHMARK(BM_ConsumptionLinesTotals)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckoutSummaryGrid(benchmark::State& state) {
    Shop& s = shop();
    const auto q = checkoutSummaryQuery(consumptionFilterOf(int(state.range(0)))).value();
    Shown shown;
    for (auto _ : state)
        shown = showList(s.db, q, true);
    state.counters["rows"] = shown.rows;
}
BENCHMARK(BM_CheckoutSummaryGrid)->Arg(1)->Unit(benchmark::kMillisecond);

// The members' ranking by amount as its window shows it (no totals line): the groups kept, counted,
// and the first page.
void BM_RankingGrid(benchmark::State& state) {
    Shop& s = shop();
    const ConsumptionFilter f = consumptionFilterOf(int(state.range(0)));
    const auto q = rankingQuery(f, RankingOrder::Amount, rankingReadFor(s.db, f)).value();
    Shown shown;
    double peak = 0;
    for (auto _ : state) {
        shown = showList(s.db, q, false);
        peak = std::max(peak, shown.growth);
    }
    state.counters["rows"] = shown.rows;
    state.counters["rss_growth_MB"] = peak / 1e6;
}
BENCHMARK(BM_RankingGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GoodsSummaryGrid(benchmark::State& state) {
    Shop& s = shop();
    GoodsFilter f;
    f.from = consumptionFilterOf(int(state.range(0))).from;
    f.to = consumptionFilterOf(int(state.range(0))).to;
    const auto q = goodsSummaryQuery(f).value();
    Shown shown;
    for (auto _ : state)
        shown = showList(s.db, q, true);
    state.counters["rows"] = shown.rows;
}
BENCHMARK(BM_GoodsSummaryGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A full sheet exported the way the windows export: the list streamed from its statement into a
// workbook, past the question about more rows than a sheet holds.
void BM_ExportFullSheet(benchmark::State& state) {
    Shop& s = shop();
    const auto q = consumptionLinesQuery(consumptionFilterOf(1)).value();
    const int count = s.db.scalar(q.list.countSql(), q.list.where.params()).toInt();
    if (count < kSheetRowLimit) qFatal("the month holds fewer lines than a sheet");
    QTemporaryDir dir;
    WorkbookWriter writer;
    double seconds = 0;
    for (auto _ : state) {
        ScriptedPrompt prompt;
        prompt.answers = {true};
        prompt.files = {dir.filePath("lines.xlsx")};
        QFile::remove(dir.filePath("lines.xlsx"));
        QElapsedTimer timer;
        timer.start();
        const QString written = exportStatement(s.db, prompt, writer, q.list, kLineColumns, count);
        seconds += timer.nsecsElapsed() / 1e9;
        if (written.isEmpty()) qFatal("export failed: %s", qPrintable(prompt.last()));
        state.counters["file_MB"] = QFile(written).size() / 1e6;
    }
    state.counters["rows"] = kSheetRowLimit - 1;
}
BENCHMARK(BM_ExportFullSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading part of that export alone: the same rows streamed from the statement, nothing
// written.
void BM_ExportReadOnly(benchmark::State& state) {
    Shop& s = shop();
    const auto q = consumptionLinesQuery(consumptionFilterOf(1)).value();
    for (auto _ : state) {
        const auto read = streamRows(s.db, q.list, kSheetRowLimit - 1, [](const Row& row) {
            benchmark::DoNotOptimize(row);
            return true;
        });
        if (!read) qFatal("%s", qPrintable(read.message()));
    }
}
BENCHMARK(BM_ExportReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
