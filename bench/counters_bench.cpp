// Checkouts per second with one, two and four counters working at once, each its own program with
// its own operator and its own cards, on the embedded SQLite file and on a PostgreSQL server.
// PostgreSQL runs when MULAN_TEST_PGSQL names a server ("host=... port=... dbname=... user=...
// password=..."), e.g. under pg_virtualenv; see bench/README.md.
// Usage: counters_bench [seconds per run, default 10]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "support/headless_counter.h"

namespace {

constexpr int kCardsPerCounter = 5;
const char* const kService = "修眉";

using Shop = HeadlessCounter;

QString field(const QString& connection, const QString& key) {
    const QRegularExpression re("(?:^|\\s)" + key + "=(\\S*)");
    const auto m = re.match(connection);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString cardOf(int counter, int i) {
    return QString("77%1%2").arg(counter).arg(i, 3, 10, QChar('0'));
}

// One counter: checkouts of one service paid from its own cards' balances until the time is up.
int runCounter(const QString& home, int counter, int seconds) {
    Shop shop(home);
    QString error;
    if (!shop.open(&error)) {
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(error));
        return 1;
    }
    shop.session.operatorCode = QString("bench%1").arg(counter);
    shop.session.operatorNumber = QString("%1").arg(100 + counter);
    const auto goods = goodsByName(shop.db, QString::fromUtf8(kService));
    if (!goods || !goods.value()) return 1;
    int done = 0, failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; timer.elapsed() < seconds * 1000; ++i) {
        const QString fykh = cardOf(counter, i % kCardsPerCounter);
        const auto factors = levelFactors(shop.db, QStringLiteral("普通卡"));
        const ItemMember m{fykh, "bench", "普通卡", "", "", "", factors.value()};
        clearItemList(shop.db);
        addLine(shop.services, m, *goods.value(), "1", LineKind::Sale);
        Payment p;
        p.mode = PaymentMode::StoredValue;
        p.due = itemTotal(shop.db).value();
        p.dueText = QString::number(p.due, 'f', 2);
        if (settleCheckout(shop.services, {{fykh, "bench", "普通卡", "", "", ""}, p, {}, {}}))
            ++done;
        else
            ++failed;
    }
    std::printf("%d %d %lld\n", done, failed, timer.elapsed());
    return 0;
}

// A store with four operators and their cards, each card with a balance that outlasts the run.
bool prepare(const QString& home, const QString& pg, QString* error) {
    Shop shop(home);
    if (!pg.isEmpty()) {
        Database admin("admin");
        Database::Options o;
        o.driver = "QPSQL";
        o.host = field(pg, "host");
        o.port = field(pg, "port").isEmpty() ? 5432 : field(pg, "port").toInt();
        o.name = field(pg, "dbname");
        o.user = field(pg, "user");
        o.password = field(pg, "password");
        if (!admin.open(o, error)) return false;
        admin.exec("drop database if exists mulan_counters_bench");
        admin.exec("create database mulan_counters_bench template template0 encoding 'UTF8'");
        shop.settings.db_driver = "postgresql";
        shop.settings.db_host = o.host;
        shop.settings.db_port = QString::number(o.port);
        shop.settings.db_name = "mulan_counters_bench";
        shop.settings.db_user = o.user;
        shop.settings.db_password = o.password;
    }
    if (!shop.settings.save() || !openStore(shop.db, home, shop.settings, shop.clock, error, true))
        return false;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kCardsPerCounter; ++i)
            shop.db.exec(
                "insert into fy_khkhb(fykh,fyxm,pyzjh,fydj,fyzk,yhfs,yhfssm,ckje,kxhje,fyjf,fyzjf,ljxhje,"
                "bcyjedh,ycs,sfky,drq,sj) values(:k,'bench','bench','普通卡',0.95,'','',0,1000000000,0,0,0,0,"
                "0,'是',:d,:t)",
                {{":k", cardOf(c, i)}, {":d", shop.clock.today()}, {":t", shop.clock.now()}});
    return true;
}

// Checkouts per second of `counters` programs at once.
double measure(const QString& program, const QString& home, int counters, int seconds) {
    QList<QProcess*> running;
    for (int c = 0; c < counters; ++c) {
        auto* p = new QProcess;
        p->start(program, {"--counter", home, QString::number(c), QString::number(seconds)});
        running << p;
    }
    double perSecond = 0;
    for (QProcess* p : running) {
        p->waitForFinished(-1);
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).split(' ');
        if (p->exitCode() != 0 || out.size() < 3) {
            std::fprintf(stderr, "a counter failed: %s\n", p->readAllStandardError().constData());
        } else {
            perSecond += out[0].toDouble() / (out[2].toDouble() / 1000.0);
            if (out[1].toInt() > 0) std::fprintf(stderr, "%d checkouts refused\n", out[1].toInt());
        }
        delete p;
    }
    return perSecond;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == "--counter")
        return runCounter(args[2], args[3].toInt(), args[4].toInt());
    const int seconds = args.size() >= 2 ? args[1].toInt() : 10;

    const QString pg = qEnvironmentVariable("MULAN_TEST_PGSQL");
    struct Backend {
        const char* name;
        QString server;
    };
    QList<Backend> backends{{"SQLite", {}}};
    if (!pg.isEmpty())
        backends.append({"PostgreSQL", pg});
    else
        std::printf("PostgreSQL skipped: MULAN_TEST_PGSQL is not set\n");
    std::printf("%-11s %10s %10s %10s %8s %8s\n", "store", "1 counter", "2 counters", "4 counters", "2 vs 1",
                "4 vs 1");
    for (const Backend& b : backends) {
        QTemporaryDir home;
        QString error;
        if (!prepare(home.path(), b.server, &error)) {
            std::fprintf(stderr, "%s: cannot prepare the store: %s\n", b.name, qPrintable(error));
            return 1;
        }
        const double one = measure(app.applicationFilePath(), home.path(), 1, seconds);
        const double two = measure(app.applicationFilePath(), home.path(), 2, seconds);
        const double four = measure(app.applicationFilePath(), home.path(), 4, seconds);
        std::printf("%-11s %8.1f/s %8.1f/s %8.1f/s %7.2fx %7.2fx\n", b.name, one, two, four, two / one,
                    four / one);
        std::fflush(stdout);
    }
    return 0;
}
