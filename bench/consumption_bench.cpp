/*
 * Two Google Benchmark cases run on a copy of a cached generated shop. The first settles a
 * five-line checkout through `settleCheckout` and compares its time with a hand-written
 * transaction that inserts the same kind of rows, also counting commits per checkout. The second
 * times everything the counter reads when a member is opened. The `Shop` singleton is built on
 * first use: it copies and opens the store, reloads parameters, and adds a gold level and five
 * goods in one transaction. Each iteration then takes a different card, so no single card's rows
 * grow without bound.
 */
#include "data_generator.h"

#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "core/store.h"
#include "support/headless_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    // Only a positive integer counts; an unset, unparsable, zero or negative value gives
    // `fallback`.
    return ok && v > 0 ? v : fallback;
}

// The generated shop of the targets (200,000 members, 1,000,000 consumptions with 2,000,000
// lines; MULAN_BENCH_MEMBERS makes a smaller one), with a catalogue to sell from. Targets: a
// five-line checkout within 1.3 times a bare transaction writing the same rows, with exactly one
// commit, and a member opened with his history in 5 ms.
struct Shop : TemporaryFolder, HeadlessServices {
    // Set from `MULAN_BENCH_MEMBERS` during construction; `card` wraps around it.
    int members = 0;

    Shop() : HeadlessServices({}, "consumption_bench") {
        settings.admin_password = "8888";
        members = envInt("MULAN_BENCH_MEMBERS", 200000);
        const QString source = cachedShopFile(clock, members, 3, 5, 2);
        QDir(dir.path()).mkpath("dat");
        // Each `Shop` works on its own copy inside its temporary folder, so the cached file itself
        // is never written to.
        if (!QFile::copy(source, storeFilePath(dir.path()))) qFatal("cannot copy the generated shop");
        QFile::setPermissions(storeFilePath(dir.path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString error;
        if (!openStore(db, dir.path(), settings, clock, &error, false)) qFatal("%s", qPrintable(error));
        // The parameters are reloaded from the store into the session and settings before any
        // checkout reads them.
        reloadParameters(db, session, settings);
        // The level and the goods are written in one transaction, committed below.
        Transaction tx(db);
        // The gold level is inserted only when the shop lacks it, with 0.85 on services and 0.95
        // on products.
        if (!db.exists("select 1 from fy_zzszb where jbmc='金卡'"))
            db.exec("insert into fy_zzszb(jbmc,fwzk,cpzk,jfstart,jfend) values('金卡',0.85,0.95,0,0)");
        for (int i = 1; i <= 5; ++i) {
            // Goods 1 to 3 are services without stock keeping ('否'); goods 4 and 5 are products
            // with stock keeping ('是') and a stock of 1,000,000, so no run sells them out.
            const bool product = i > 3;
            db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,spbh) "
                    "values(:c,:n,:p,'件',100,40,1000000,:k,:b)",
                    {{":c", product ? QStringLiteral("产品类") : QStringLiteral("服务类")},
                     {":n", QString("测试商品%1").arg(i)},
                     {":p", QString("cssp%1").arg(i)},
                     {":k", product ? QStringLiteral("是") : QStringLiteral("否")},
                     {":b", QString("BENCH%1").arg(i)}});
        }
        tx.commit();
    }

    // Card numbers run from 100000 and wrap at the member count; for example, with 200,000
    // members, `i` = 200,005 gives card 100005.
    QString card(int i) const { return QString::number(100000 + i % members); }
};

Shop& shop() {
    // A function-local static, so the shop is built once, by whichever benchmark runs first.
    static Shop s;
    return s;
}

ItemMember memberOf(Shop& s, const QString& fykh) {
    // The gold level's factors are read on every call, and `.value()` assumes the lookup
    // succeeded.
    return {fykh, "张王", "金卡", "", "", "", levelFactors(s.db, "金卡").value()};
}

void addFiveLines(Shop& s, const ItemMember& m) {
    // The list table is emptied first, so each checkout sells exactly the five lines added below.
    s.db.exec("delete from fy_xhmxlsb");
    // Three services and two products made for the benchmark.
    const auto found = searchGoods(s.db, "cssp");
    // The search for 'cssp' must find exactly the five goods made in `Shop`; any other count
    // aborts the run.
    if (!found.ok() || found->size() != 5) qFatal("no goods to sell");
    const QList<Row> goods = found.value();
    for (const Row& g : goods)
        if (!addLine(s.services, m, g, "1", LineKind::Sale).ok()) qFatal("line not added");
}

// The same rows as a checkout of five lines, written with nothing read or checked.
void bareTransaction(Shop& s, const QString& fykh) {
    // The static counter makes each voucher number distinct within the process, for example
    // `ZZ0000000000001` for the first call.
    static int written = 0;
    const QString pzhm = QString("ZZ%1").arg(++written, 13, 10, QChar('0'));
    const QDateTime now = s.clock.now();
    Transaction tx(s.db);
    s.db.exec("insert into fy_sffsb(jylsh,fykh,fyxm,sffs,sfje,xsje,czy,drq,sj,bz) "
              "values(:j,:k,'张王','现金',500,500,'admin',:d,:t,'消费')",
              {{":j", pzhm}, {":k", fykh}, {":d", now.date()}, {":t", now}});
    for (int i = 0; i < 5; ++i)
        s.db.exec("insert into "
                  "fy_xhmxb(pzhm,fykh,fyxm,fydj,sslb,spbh,spmc,dj,zzl,zhdj,sl,hjje,xhcs,cbje,ygxm,ygtcfs,"
                  "ygtcbl,ygtcje,czy,drq,sj,tsrq,sftsjl,sfcl) "
                  "values(:p,:k,'张王','金卡','服务类','FW001','面部护理',"
                  "128,0.85,108.8,1,108.8,0,0,'','无提成',0,0,'admin',:d,:t,:d,'否','否')",
                  {{":p", pzhm}, {":k", fykh}, {":d", now.date()}, {":t", now}});
    s.db.exec("insert into "
              "fy_xhhzb(pzhm,fykh,fyxm,fydj,ysje,ssje,fkfs,xsje,ckje,xykje,djjfkje,sdjf,xhcs,drq,sj,czy,"
              "yye,xye) values(:p,:k,'张王','金卡',500,500,'现金',500,0,0,0,5,0,:d,:t,'admin',0,0)",
              {{":p", pzhm}, {":k", fykh}, {":d", now.date()}, {":t", now}});
    // Fixed amounts stand in for what a settlement computes: 5 points and 500 of accumulated
    // spending on the card.
    s.db.exec("update fy_khkhb set kxhje=kxhje+0,bcyjedh=0,fyjf=fyjf+5,ljxhje=ljxhje+500,fyzjf=fyzjf+5 "
              "where fykh= :k",
              {{":k", fykh}});
    // Only the two stock-kept products lose one unit each.
    s.db.exec("update fy_spmcszb set spsl=spsl-1 where spmc in ('测试商品4','测试商品5')");
    tx.commit();
}

void BM_FiveLineCheckoutAgainstBareTransaction(benchmark::State& state) {
    Shop& s = shop();
    int n = 0;
    double checkoutSeconds = 0;
    double bareSeconds = 0;
    int commits = 0;
    for (auto _ : state) {
        const QString fykh = s.card(n++);
        const ItemMember m = memberOf(s, fykh);
        addFiveLines(s, m);
        Payment p;
        p.mode = PaymentMode::Cash;
        p.due = 500;
        p.dueText = "500";
        SettlementRequest request{{fykh, "张王", "金卡", "", "", ""}, p, {}, {}};
        // The difference in `commitCount` across the settlement gives the commits of one checkout;
        // the target is exactly one.
        const qint64 before = s.db.commitCount();
        QElapsedTimer timer;
        timer.start();
        const auto out = settleCheckout(s.services, request);
        const double checkout = timer.nsecsElapsed() / 1e9;
        commits += int(s.db.commitCount() - before);
        if (!out.ok()) qFatal("%s", qPrintable(out.message()));
        timer.restart();
        bareTransaction(s, fykh);
        const double bare = timer.nsecsElapsed() / 1e9;
        checkoutSeconds += checkout;
        bareSeconds += bare;
        // With manual time, only the checkout's time counts as the iteration; the bare transaction
        // is timed separately and feeds only the counters.
        state.SetIterationTime(checkout);
    }
    state.counters["bare_us"] = benchmark::Counter(bareSeconds * 1e6 / n);
    // The ratio is set to 0 when the bare transactions took no measurable time.
    state.counters["ratio"] = benchmark::Counter(bareSeconds > 0 ? checkoutSeconds / bareSeconds : 0);
    state.counters["commits_per_checkout"] = benchmark::Counter(double(commits) / n);
}
BENCHMARK(BM_FiveLineCheckoutAgainstBareTransaction)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the counter does when a member is found: the checks, his appointments, his history with
// its totals and his exchanges.
void BM_OpenMemberWithHistory(benchmark::State& state) {
    Shop& s = shop();
    int n = 0;
    for (auto _ : state) {
        // Multiplying by 7919 spreads consecutive iterations across the cards; for example, n = 2
        // gives 15838, which is card 115838.
        const QString fykh = s.card(n++ * 7919);
        const auto card = cardBalance(s.db, fykh);
        const auto servable = checkCardServable(s.services, fykh);
        const auto appointments = openAppointments(s.db, fykh);
        QueryModel history(s.db, historyColumns());
        // Aborts when the history is empty, because the first row's voucher number is needed for
        // its lines below.
        if (!history.setQuery(consumptionHistory(fykh)) || history.rowCount() == 0)
            qFatal("no history for %s", qPrintable(fykh));
        const auto exchanges = exchangeHistory(s.db, fykh);
        const auto totals = consumptionTotals(s.db, fykh);
        const auto lines = consumptionLines(s.db, history.rowAt(0).value("pzhm").toString());
        // Each result is kept alive so the compiler cannot drop the look-ups it measures.
        benchmark::DoNotOptimize(card);
        benchmark::DoNotOptimize(servable);
        benchmark::DoNotOptimize(appointments);
        benchmark::DoNotOptimize(exchanges);
        benchmark::DoNotOptimize(totals);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_OpenMemberWithHistory)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
