#include "data_generator.h"

#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/report.h"
#include "platform/sms_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// A generated shop: MULAN_BENCH_MEMBERS members (default 2,000) with MULAN_BENCH_LINES
// consumption lines (default 20,000) in two-line consumptions. The targets are for a shop of
// 200,000 members and 2,000,000 lines: a five-line checkout within 1.3 times a bare transaction
// writing the same rows, with exactly one commit, and a member opened with his history in 5 ms.
struct Shop {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    Settings settings;
    ScriptedPrompt prompt;
    NoSmsDevice sms;
    RecordingReportRenderer reports;
    Session session;
    Database db{"consumption_bench"};
    Services services{db, session, settings, clock, prompt, sms, reports};
    int members = 0;
    int commits = 0;

    Shop() {
        settings.admin_password = "8888";
        QString error;
        if (!openStore(db, dir.path(), settings, clock, &error, true)) qFatal("%s", qPrintable(error));
        reloadParameters(db, session, settings);
        members = envInt("MULAN_BENCH_MEMBERS", 2000);
        const int lines = envInt("MULAN_BENCH_LINES", 20000);
        const int perCard = std::max(1, lines / members / 2);
        generateShop(db, clock, members, 1, perCard);
        Transaction tx(db);
        for (const char* goods : {"面部护理", "保湿面霜"})
            db.exec(
                "insert into fy_xhmxb(pzhm,fykh,fyxm,spmc,sslb,dj,zzl,zhdj,sl,hjje,cbje,drq,sj,tsrq,sfcl) "
                "select pzhm,fykh,fyxm, :spmc,'服务类',64,1,64,1,64,0,drq,drq,drq,'否' from fy_xhhzb",
                {{":spmc", QString::fromUtf8(goods)}});
        tx.commit();
        // Counts the commits the connection makes.
        const QVariant handle = db.handle().driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
            sqlite3_commit_hook(
                h,
                [](void* count) {
                    ++*static_cast<int*>(count);
                    return 0;
                },
                &commits);
        }
    }

    QString card(int i) const { return QString::number(100000 + i % members); }
};

Shop& shop() {
    static Shop s;
    return s;
}

ItemMember memberOf(Shop& s, const QString& fykh) {
    return {fykh, "张王", "金卡", "", "", "", levelFactors(s.db, "金卡").value()};
}

void addFiveLines(Shop& s, const ItemMember& m) {
    s.db.exec("delete from fy_xhmxlsb");
    // Three services and two products of the catalogue.
    const auto all = searchGoods(s.db, "");
    if (!all.ok()) qFatal("%s", qPrintable(all.message()));
    QList<Row> goods;
    int services = 0, products = 0;
    for (const Row& g : all.value()) {
        const bool product = g.value("sslb").toString() == QStringLiteral("产品类");
        if (product ? products++ < 2 : services++ < 3) goods << g;
    }
    for (const Row& g : goods)
        if (!addLine(s.services, m, g, "1", LineKind::Sale).ok()) qFatal("line not added");
}

// The same rows as a checkout of five lines, written with nothing read or checked.
void bareTransaction(Shop& s, const QString& fykh) {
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
    s.db.exec("update fy_khkhb set kxhje=kxhje+0,bcyjedh=0,fyjf=fyjf+5,ljxhje=ljxhje+500,fyzjf=fyzjf+5 "
              "where fykh= :k",
              {{":k", fykh}});
    s.db.exec("update fy_spmcszb set spsl=spsl-1 where spmc in ('保湿面霜','洗面奶')");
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
        const int before = s.commits;
        QElapsedTimer timer;
        timer.start();
        const auto out = settleCheckout(s.services, request);
        const double checkout = timer.nsecsElapsed() / 1e9;
        commits += s.commits - before;
        if (!out.ok()) qFatal("%s", qPrintable(out.message()));
        timer.restart();
        bareTransaction(s, fykh);
        const double bare = timer.nsecsElapsed() / 1e9;
        checkoutSeconds += checkout;
        bareSeconds += bare;
        state.SetIterationTime(checkout);
    }
    state.counters["bare_us"] = benchmark::Counter(bareSeconds * 1e6 / n);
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
        const QString fykh = s.card(n++ * 7919);
        const auto card = cardBalance(s.db, fykh);
        const auto servable = checkCardServable(s.services, fykh);
        const auto appointments = openAppointments(s.db, fykh);
        const auto history = consumptionHistory(s.db, fykh);
        const auto exchanges = exchangeHistory(s.db, fykh);
        const auto totals = consumptionTotals(s.db, fykh);
        if (!history.ok() || history->isEmpty()) qFatal("no history for %s", qPrintable(fykh));
        const auto lines = consumptionLines(s.db, history->first().value("pzhm").toString());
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
