#include "data_generator.h"

#include "cards/import/member_import_ops.h"
#include "cards/issue/card_issue_ops.h"
#include "core/rows_model.h"
#include "core/serials.h"
#include "core/store.h"
#include "members/card_list_ops.h"
#include "support/headless_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// The shop of the targets: 200,000 members, 600,000 deposits, 1,000,000 consumptions with
// 2,000,000 lines. MULAN_BENCH_MEMBERS makes a smaller one for a quick run.
int shopMembers() {
    const int n = qEnvironmentVariableIntValue("MULAN_BENCH_MEMBERS");
    return n > 0 ? n : 200000;
}

// Resident memory of this process, in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096;
}

struct Shop : TemporaryFolder, HeadlessServices {
    Shop() : HeadlessServices({}, "bench") {
        settings.admin_password = "8888";
        const QString source = cachedShopFile(clock, shopMembers(), 3, 5, 2);
        QDir(dir.path()).mkpath("dat");
        if (!QFile::copy(source, storeFilePath(dir.path()))) qFatal("cannot copy the generated shop");
        QFile::setPermissions(storeFilePath(dir.path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString error;
        if (!openStore(db, dir.path(), settings, clock, &error, false)) qFatal("%s", qPrintable(error));
        reloadParameters(db, session, settings);
        if (!db.exists("select 1 from fy_zzszb where jbmc='金卡'"))
            db.exec("insert into fy_zzszb(jbmc,fwzk,cpzk) values('金卡',0.85,0.9)");
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

// Card management opening: the count and the rows a screen shows.
void BM_CardListFirstPage(benchmark::State& state) {
    Shop& s = shop();
    const double before = residentBytes();
    for (auto _ : state) {
        QueryModel model(s.db, cardListColumns());
        const auto counted = model.setQuery(allCards());
        for (int r = 0; r < 40; ++r)
            benchmark::DoNotOptimize(model.rowAt(r));
        benchmark::DoNotOptimize(counted.ok());
    }
    state.counters["rss_growth_MB"] = (residentBytes() - before) / 1e6;
}
BENCHMARK(BM_CardListFirstPage)->Unit(benchmark::kMillisecond);

// Scrolling the whole list: every page read once, memory bounded by the pages kept.
void BM_CardListScrollToEnd(benchmark::State& state) {
    Shop& s = shop();
    const double before = residentBytes();
    for (auto _ : state) {
        QueryModel model(s.db, cardListColumns());
        const auto counted = model.setQuery(allCards());
        for (int r = 0; r < model.rowCount(); r += QueryModel::kPageSize)
            benchmark::DoNotOptimize(model.rowAt(r));
        benchmark::DoNotOptimize(counted.ok());
    }
    state.counters["rss_growth_MB"] = (residentBytes() - before) / 1e6;
}
BENCHMARK(BM_CardListScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the list did before reading in pages: every row as a map, for comparison.
void BM_CardListLoadedWhole(benchmark::State& state) {
    Shop& s = shop();
    const double before = residentBytes();
    double peak = 0;
    for (auto _ : state) {
        const QList<Row> rows = s.db.rows("select * from fy_khkhb order by iid ");
        peak = std::max(peak, residentBytes() - before);
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rss_growth_MB"] = peak / 1e6;
}
BENCHMARK(BM_CardListLoadedWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

struct LookUp {
    const char* name;
    QString text;
};
const LookUp kLookUps[] = {{"card_prefix", "10123"},
                           {"mobile_prefix", "1380012"},
                           {"phone_prefix", "0200013"},
                           {"pinyin", "z123"},
                           {"broad_13", "13"}};

// The counter's look-up as the window makes it: none, one or several, and the first page.
void BM_MemberLookUp(benchmark::State& state) {
    Shop& s = shop();
    const LookUp& l = kLookUps[state.range(0)];
    state.SetLabel(l.name);
    for (auto _ : state) {
        const auto found = findMembers(s.db, l.text);
        benchmark::DoNotOptimize(found.ok());
    }
}
BENCHMARK(BM_MemberLookUp)->DenseRange(0, std::size(kLookUps) - 1)->Unit(benchmark::kMicrosecond);

// The baseline of the ratio: what the look-up cost before its indexes, a walk of the whole table
// for every match.
void BM_MemberLookUpFullScan(benchmark::State& state) {
    Shop& s = shop();
    const LookUp& l = kLookUps[state.range(0)];
    state.SetLabel(l.name);
    const PagedQuery q = memberLookup(l.text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            s.db.scalar("select count(*) from fy_khkhb not indexed where " + q.where, q.params));
    }
}
BENCHMARK(BM_MemberLookUpFullScan)->DenseRange(0, std::size(kLookUps) - 1)->Unit(benchmark::kMicrosecond);

MemberFields benchMember(const QString& number) {
    MemberFields f;
    f.fykh = number;
    f.fyxm = "李四";
    f.fydj = "金卡";
    f.yhfs = "";
    f.ckje = "1000";
    f.kxhje = "1000";
    f.drq = "2024-03-05";
    return f;
}

Payment benchCash() {
    Payment p;
    p.due = 1000;
    p.dueText = "1000";
    return p;
}

// A card issue: its checks, then one transaction. The write lock is held for `lock_ms`.
void BM_CardIssue(benchmark::State& state) {
    Shop& s = shop();
    static int next = 0;
    double lockNs = 0;
    for (auto _ : state) {
        const auto issued = issueCard(s.services, benchMember(QString("B%1").arg(++next)), benchCash());
        if (!issued.ok()) state.SkipWithError(issued.message().toStdString().c_str());
        lockNs += s.db.lastWriteNanoseconds();
    }
    state.counters["lock_ms"] = lockNs / 1e6 / double(state.iterations());
}
BENCHMARK(BM_CardIssue)->Unit(benchmark::kMillisecond);

// The same rows written by a bare transaction with fixed values: what an issue cannot beat.
void BM_BareIssueTransaction(benchmark::State& state) {
    Shop& s = shop();
    static int next = 0;
    const QDateTime now = s.clock.now();
    for (auto _ : state) {
        const QString number = QString("R%1").arg(++next);
        Transaction tx(s.db);
        const QString serial = QString("BK240305001%1").arg(next + 500000);
        s.db.exec("insert into fy_sffsb(jylsh,fykh,fyxm,sffs,sfje,xsje,czy,drq,sj,bz) "
                  "values(:j,:k,'李四','现金',1000,1000,'admin',:d,:t,'充值')",
                  {{":j", serial}, {":k", number}, {":d", now.date()}, {":t", now}});
        s.db.exec("insert into fy_czb(jylsh,fykh,fyxm,jfrq,ckje,kxhje,czy,bzsm,jfsj,ckbz,fkfs) "
                  "values(:j,:k,'李四',:d,1000,1000,'admin','办卡充值1000元',:t,'办卡充值','现金')",
                  {{":j", serial}, {":k", number}, {":d", now.date()}, {":t", now}});
        s.db.exec("insert into fy_khkhb(fykh,fyxm,pyzjh,fymm,fydj,fyzk,ckje,kxhje,drq,sj) "
                  "values(:k,'李四','ls','','金卡',0.85,1000,1000,:d,:t)",
                  {{":k", number}, {":d", now.date()}, {":t", now}});
        s.db.exec("delete from fy_csxhxmb ");
        s.db.exec("insert into fy_gsb(fykh,fyxm,gsbz) values(:k,'李四','否')", {{":k", number}});
        tx.commit();
    }
}
BENCHMARK(BM_BareIssueTransaction)->Unit(benchmark::kMillisecond);

// A member import of 100,000 rows into the big shop: the whole import, and how long it held the
// write lock (`lock_s`), which is what another counter waits for.
void BM_MemberImport100k(benchmark::State& state) {
    Shop& s = shop();
    static int run = 0;
    ImportTable table;
    table.headings = QStringList{"会员卡号", "会员姓名", "会员等级", "手机号码", "卡余额"};
    double lockNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.rows.clear();
        ++run;
        for (int i = 0; i < 100000; ++i)
            table.rows << QStringList{QString("I%1%2").arg(run).arg(i, 6, 10, QChar('0')),
                                      QString("导入%1").arg(i), "金卡",
                                      QString("139%1").arg(i, 8, 10, QChar('0')), i % 3 == 0 ? "200" : "0"};
        state.ResumeTiming();
        const auto done = importMembers(s.services, table, guessMapping(table.headings), {{}, "bench.csv"});
        if (!done.ok()) state.SkipWithError(done.message().toStdString().c_str());
        lockNs += s.db.lastWriteNanoseconds();
    }
    state.counters["lock_s"] = lockNs / 1e9 / double(state.iterations());
}
BENCHMARK(BM_MemberImport100k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NextSerialOnBusyDay(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nextSerial(s.db, SerialKind::Consumption, "001", s.clock.today()));
    }
}
BENCHMARK(BM_NextSerialOnBusyDay)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
