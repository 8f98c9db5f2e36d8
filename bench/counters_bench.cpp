// Checkouts per second with one, two and four counters working at once, each its own program with
// its own operator and its own cards, on the embedded SQLite file and on a PostgreSQL server.
// PostgreSQL runs when MULAN_TEST_PGSQL names a server ("host=... port=... dbname=... user=...
// password=..."), e.g. under pg_virtualenv; see bench/README.md.
// The runs of one, two and four counters alternate, several rounds, so that their ratios come from
// the same conditions; the figures are medians with their ranges. Then, on PostgreSQL, a checkout
// and a member look-up through a loopback proxy that delays each direction, as a branch's network.
// Usage: counters_bench [seconds per run, default 10] [rounds, default 3] [delay ms each way, default 10]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "atomic/database_faults.h"
#include "members/card_list_ops.h"

#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "support/headless_counter.h"

namespace {

// Each counter cycles through its own five cards, so no two counter processes write the same card.
constexpr int kCardsPerCounter = 5;
// Must name a service already in the store; when `goodsByName` finds none, `runCounter` fails with
// exit code 1.
const char* const kService = "修眉";

using Shop = HeadlessCounter;

QString field(const QString& connection, const QString& key) {
    // The key must be at the start or follow whitespace, and its value runs to the next
    // whitespace. For example, in "host=/tmp port=5433 dbname=x", `port` gives "5433"; a missing
    // key gives an empty string.
    const QRegularExpression re("(?:^|\\s)" + key + "=(\\S*)");
    const auto m = re.match(connection);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString cardOf(int counter, int i) {
    // "77" followed by the counter and the index padded to three digits; for example, counter 2
    // and index 4 give "772004".
    return QString("77%1%2").arg(counter).arg(i, 3, 10, QChar('0'));
}

// Seconds of CPU a process spent, from /proc/<pid>/stat (user and system).
double cpuSeconds(qint64 pid) {
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QString line = QString::fromLatin1(f.readAll());
    // The command name in parentheses may contain spaces, so splitting starts two characters after
    // the last ')'. Item 0 is then the state, and items 11 and 12 are the user and system ticks.
    const QStringList fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    // Returns 0 when the file is missing or has too few fields, as for a server process on another
    // machine.
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The machine's busy and total jiffies, from /proc/stat.
std::pair<double, double> machineJiffies() {
    QFile f("/proc/stat");
    if (!f.open(QIODevice::ReadOnly)) return {0, 0};
    // Only the first line is read: the totals for all CPUs, whose item 0 is the word "cpu".
    const QStringList v = QString::fromLatin1(f.readLine()).simplified().split(' ');
    double total = 0, idle = 0;
    for (int i = 1; i < v.size(); ++i) {
        total += v[i].toDouble();
        if (i == 4 || i == 5) idle += v[i].toDouble(); // idle, iowait
    }
    // Returns the busy jiffies first and the total jiffies second.
    return {total - idle, total};
}

// One checkout of one service paid from the card's balance: the line onto the counter's list, then
// the settlement.
bool checkoutOnce(Shop& shop, const QString& fykh, const Row& goods) {
    const auto factors = levelFactors(shop.db, QStringLiteral("普通卡"));
    // The level factors are read afresh on every checkout, and `.value()` assumes the lookup
    // succeeded.
    const ItemMember m{fykh, "bench", "普通卡", "", "", "", factors.value()};
    clearItemList(shop.db);
    // The result of `addLine` is ignored; only the settlement's result decides success.
    addLine(shop.services, m, goods, "1", LineKind::Sale);
    Payment p;
    p.mode = PaymentMode::StoredValue;
    p.due = itemTotal(shop.db).value();
    // The amount due is formatted with two decimals, for example 12.5 becomes "12.50".
    p.dueText = QString::number(p.due, 'f', 2);
    return settleCheckout(shop.services, {{fykh, "bench", "普通卡", "", "", ""}, p, {}, {}}).ok();
}

// One counter: checkouts of one service paid from its own cards' balances until the time is up.
// Prints the checkouts done and refused, the wall milliseconds, this program's CPU seconds and its
// server process's CPU seconds (0 on SQLite).
int runCounter(const QString& home, int counter, int seconds) {
    // Runs inside a child process started by `measure` with `--counter`; it opens the store
    // prepared in `home`.
    Shop shop(home);
    QString error;
    if (!shop.open(&error)) {
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(error));
        return 1;
    }
    shop.session.operatorCode = QString("bench%1").arg(counter);
    // Counter 2, for example, works as operator `bench2` with number 102.
    shop.session.operatorNumber = QString("%1").arg(100 + counter);
    const auto goods = goodsByName(shop.db, QString::fromUtf8(kService));
    if (!goods || !goods.value()) return 1;
    // On PostgreSQL the server process serving this connection is found, so its CPU can be read
    // from `/proc`. That works only when the server runs on the same machine.
    const qint64 server = shop.db.dialect().kind() == Dialect::Postgres
                              ? shop.db.scalar("select pg_backend_pid()").toLongLong()
                              : 0;
    const double serverBefore = server ? cpuSeconds(server) : 0;
    // `std::clock` measures this process's CPU time, not wall time.
    const double before = double(std::clock()) / CLOCKS_PER_SEC;
    int done = 0, failed = 0;
    QElapsedTimer timer;
    timer.start();
    // The time is checked before each checkout, so the last checkout may run past the limit;
    // `wall` records the true elapsed time.
    for (int i = 0; timer.elapsed() < seconds * 1000; ++i) {
        if (checkoutOnce(shop, cardOf(counter, i % kCardsPerCounter), *goods.value()))
            ++done;
        else
            ++failed;
    }
    const qint64 wall = timer.elapsed();
    // A single line "done failed wall-ms client-cpu server-cpu", which `measure` splits on spaces.
    std::printf("%d %d %lld %.3f %.3f\n", done, failed, wall, double(std::clock()) / CLOCKS_PER_SEC - before,
                server ? cpuSeconds(server) - serverBefore : 0.0);
    return 0;
}

// A store with four operators and their cards, each card with a balance that outlasts the run.
bool prepare(const QString& home, const QString& pg, QString* error) {
    Shop shop(home);
    if (!pg.isEmpty()) {
        // An administrative connection to the database named in the connection string, used only
        // to drop and recreate the bench database.
        Database admin("admin");
        Database::Options o;
        o.driver = "QPSQL";
        o.host = field(pg, "host");
        // The port defaults to 5432 when the connection string names none.
        o.port = field(pg, "port").isEmpty() ? 5432 : field(pg, "port").toInt();
        o.name = field(pg, "dbname");
        o.user = field(pg, "user");
        o.password = field(pg, "password");
        if (!admin.open(o, error)) return false;
        admin.exec("drop database if exists mulan_counters_bench");
        // `template0` with UTF8 gives a fresh database whose encoding does not depend on the
        // server's default template.
        admin.exec("create database mulan_counters_bench template template0 encoding 'UTF8'");
        shop.settings.db_driver = "postgresql";
        shop.settings.db_host = o.host;
        shop.settings.db_port = QString::number(o.port);
        shop.settings.db_name = "mulan_counters_bench";
        shop.settings.db_user = o.user;
        shop.settings.db_password = o.password;
    }
    // Settings are saved before the store is opened, because every counter process later opens the
    // same folder and reads its server from this file.
    if (!shop.settings.save() || !openStore(shop.db, home, shop.settings, shop.clock, error, true))
        return false;
    // Four counters with five cards each make 20 cards. Each card holds a balance of
    // 1,000,000,000, so stored-value payments are not refused during a run.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kCardsPerCounter; ++i)
            shop.db.exec(
                "insert into fy_khkhb(fykh,fyxm,pyzjh,fydj,fyzk,yhfs,yhfssm,ckje,kxhje,fyjf,fyzjf,ljxhje,"
                "bcyjedh,ycs,sfky,drq,sj) values(:k,'bench','bench','普通卡',0.95,'','',0,1000000000,0,0,0,0,"
                "0,'是',:d,:t)",
                {{":k", cardOf(c, i)}, {":d", shop.clock.today()}, {":t", shop.clock.now()}});
    return true;
}

// What one run of `counters` programs at once did.
struct Run {
    // The sum of every counter's own checkouts per second.
    double perSecond = 0;
    double machineBusy = 0; // share of both cores busy during the run
    double clientCpu = 0;   // CPU seconds per checkout, the counter programs
    double serverCpu = 0;   // CPU seconds per checkout, their server processes
    // Stays -1 when not measured, that is on SQLite or when no checkout was done, so `main` leaves
    // it out.
    double walSyncs = -1;   // WAL flushes per checkout on PostgreSQL
};

Run measure(const QString& program, const QString& home, int counters, int seconds, Database* server) {
    QList<QProcess*> running;
    const auto walSyncs = [&] {
        // Reads the server's total count of WAL sync calls; without a server the value is 0.
        return server ? server->scalar("select wal_sync from pg_stat_wal").toDouble() : 0.0;
    };
    const double syncsBefore = walSyncs();
    const auto [busyBefore, totalBefore] = machineJiffies();
    for (int c = 0; c < counters; ++c) {
        auto* p = new QProcess;
        // Each counter is a new instance of this same program started in `--counter` mode, so all
        // of them run at once as separate processes.
        p->start(program, {"--counter", home, QString::number(c), QString::number(seconds)});
        running << p;
    }
    Run run;
    double checkouts = 0;
    for (QProcess* p : running) {
        // Waits for the counters in start order, without a time limit.
        p->waitForFinished(-1);
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).simplified().split(' ');
        // A counter that failed or printed fewer than five numbers is reported, and its figures
        // are left out of every sum.
        if (p->exitCode() != 0 || out.size() < 5) {
            std::fprintf(stderr, "a counter failed: %s\n", p->readAllStandardError().constData());
        } else {
            // Each counter's rate uses its own wall time; for example, 500 checkouts in 10,000 ms
            // adds 50 per second.
            run.perSecond += out[0].toDouble() / (out[2].toDouble() / 1000.0);
            checkouts += out[0].toDouble();
            run.clientCpu += out[3].toDouble();
            run.serverCpu += out[4].toDouble();
            if (out[1].toInt() > 0) std::fprintf(stderr, "%d checkouts refused\n", out[1].toInt());
        }
        delete p;
    }
    const auto [busyAfter, totalAfter] = machineJiffies();
    // The share of busy jiffies across the run; 0 when no ticks elapsed.
    run.machineBusy = totalAfter > totalBefore ? (busyAfter - busyBefore) / (totalAfter - totalBefore) : 0;
    if (checkouts > 0) {
        run.clientCpu /= checkouts;
        run.serverCpu /= checkouts;
        if (server) {
            // Clears the statistics snapshot PostgreSQL may keep for the connection, so the next
            // read of `pg_stat_wal` sees current figures.
            server->exec("select pg_stat_clear_snapshot()");
            // WAL syncs during the run, divided by the checkouts done.
            run.walSyncs = (walSyncs() - syncsBefore) / checkouts;
        }
    }
    return run;
}

double median(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    const int n = int(v.size());
    // For an odd count the middle value is returned; for an even count, the mean of the two middle
    // values, for example {1, 3, 5, 7} gives 4.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString spread(const QList<double>& v, const char* format) {
    // An empty list prints "-", as happens for WAL flushes on SQLite.
    if (v.isEmpty()) return "-";
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    // Printed as "median (min–max)", each part in the given format.
    return QString::asprintf(format, median(v)) + " (" + QString::asprintf(format, *lo) + "–" +
           QString::asprintf(format, *hi) + ")";
}

// A loopback proxy in front of the server that holds every chunk for `delayMs` in each direction,
// as a branch's network does. One thread serves every connection.
class DelayProxy {
  public:
    DelayProxy(QString host, int port, int delayMs) : host_(std::move(host)), port_(port), delay_(delayMs) {}
    ~DelayProxy() {
        // The loop checks `stop_` at least every 50 ms, so the join waits at most about one poll
        // timeout.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    // Round trips so far: each time a client speaks again after its server answered (or first).
    int roundTrips() const { return roundTrips_; }
    // The loopback port to connect to; 0 when the proxy could not start.
    int start() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // Binding to port 0 lets the kernel choose a free loopback port, which `getsockname` then
        // reads back. On failure this returns 0 and the listener is closed by the destructor.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return 0;
        // The thread starts only after the listener is bound, so `loop` never polls an unbound
        // socket.
        thread_ = std::thread([this] { loop(); });
        return ntohs(a.sin_port);
    }

  private:
    using Clock = std::chrono::steady_clock;
    struct Chunk {
        Clock::time_point due;
        QByteArray bytes;
    };
    struct Pipe {
        int from, to;
        std::deque<Chunk> pending;
        bool answered = true; // (client's pipe) the server spoke since the client last did
    };

    int connectServer() const {
        // For example, host "/tmp" and port 5432 give the socket path "/tmp/.s.PGSQL.5432";
        // `snprintf` truncates a path longer than `sun_path`.
        if (host_.startsWith('/')) { // a socket folder, as libpq takes it
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            const QByteArray path = QString("%1/.s.PGSQL.%2").arg(host_).arg(port_).toLocal8Bit();
            std::snprintf(u.sun_path, sizeof u.sun_path, "%s", path.constData());
            if (::connect(fd, reinterpret_cast<sockaddr*>(&u), sizeof u) == 0) return fd;
            ::close(fd);
            return -1;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port_));
        // Loopback is the default address, kept for "localhost". Any other host is parsed as a
        // dotted IPv4 address; a name that does not parse leaves loopback in place.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (host_ != "localhost") ::inet_pton(AF_INET, host_.toLatin1().constData(), &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        ::close(fd);
        return -1;
    }

    void loop() {
        std::vector<Pipe> pipes;
        while (!stop_) {
            // `fds[0]` is the listener, and `fds[i + 1]` belongs to `pipes[i]`.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Pipe& p : pipes)
                fds.push_back({p.from, POLLIN, 0});
            // The poll waits at most 50 ms, and less when a queued chunk falls due sooner, so
            // chunks leave close to their due time. For example, a chunk due in 7 ms makes the
            // wait 7 ms.
            int wait = 50;
            const auto now = Clock::now();
            for (const Pipe& p : pipes)
                if (!p.pending.empty())
                    wait = std::min<int>(
                        wait, int(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          p.pending.front().due - now)
                                                          .count())));
            ::poll(fds.data(), fds.size(), wait);
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(listener_, nullptr, nullptr);
                const int server = client >= 0 ? connectServer() : -1;
                if (server >= 0) {
                    const int one = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    // The client-to-server pipe is pushed first, so it lands at an even index and
                    // its reply pipe at the next, odd one.
                    pipes.push_back({client, server, {}});
                    pipes.push_back({server, client, {}});
                } else if (client >= 0) {
                    ::close(client);
                }
            }
            for (size_t i = 0; i < pipes.size(); ++i) {
                if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[65536];
                const ssize_t n = ::read(pipes[i].from, buffer, sizeof buffer);
                // Pipes come in pairs: the client's (even) and its server's (odd).
                if (n > 0 && i % 2 == 0 && pipes[i].answered) {
                    ++roundTrips_;
                    pipes[i].answered = false;
                } else if (n > 0 && i % 2 == 1) {
                    pipes[i - 1].answered = true;
                }
                // Each chunk waits `delay_` ms from the moment it was read; a read of 0 or an
                // error queues an empty chunk marking the close.
                if (n > 0)
                    pipes[i].pending.push_back(
                        {Clock::now() + std::chrono::milliseconds(delay_), QByteArray(buffer, int(n))});
                else
                    pipes[i].pending.push_back({Clock::now() + std::chrono::milliseconds(delay_), {}});
            }
            const auto t = Clock::now();
            for (size_t i = 0; i < pipes.size(); ++i) {
                // Chunks leave in the order they arrived, and only once due.
                while (!pipes[i].pending.empty() && pipes[i].pending.front().due <= t) {
                    const QByteArray bytes = pipes[i].pending.front().bytes;
                    pipes[i].pending.pop_front();
                    if (bytes.isEmpty()) { // the other side closed: close both directions
                        ::shutdown(pipes[i].to, SHUT_WR);
                        // Stops draining this pipe for the current pass once its close has been
                        // passed on.
                        break;
                    }
                    // Repeats the write until the whole chunk is sent, since `write` may send only
                    // part of it; on an error the rest of the chunk is dropped.
                    for (qsizetype sent = 0; sent < bytes.size();) {
                        const ssize_t w =
                            ::write(pipes[i].to, bytes.constData() + sent, size_t(bytes.size() - sent));
                        if (w <= 0) break;
                        sent += w;
                    }
                }
            }
        }
        // Each socket is the `from` of exactly one pipe, so closing every `from` closes each
        // socket once.
        for (const Pipe& p : pipes)
            ::close(p.from);
    }

    QString host_;
    int port_;
    int delay_;
    int listener_ = -1;
    // Atomic because the destructor sets it on another thread while `loop` reads it.
    std::atomic<bool> stop_{false};
    // Atomic because `throughSlowNetwork` reads it while the proxy thread increments it.
    std::atomic<int> roundTrips_{0};
    std::thread thread_;
};

// A checkout and a member look-up of a counter reaching the server through the delaying proxy:
// how long each takes and how many statements (round trips) it sends.
void throughSlowNetwork(const QString& home, int delayMs) {
    Shop settingsOnly(home);
    // Only the settings are read here, to find the real server's host and port for the proxy.
    settingsOnly.settings.load();
    DelayProxy proxy(settingsOnly.settings.db_host, settingsOnly.settings.db_port.toInt(), delayMs);
    const int port = proxy.start();
    if (port == 0) {
        std::fprintf(stderr, "the delaying proxy did not start\n");
        return;
    }
    QTemporaryDir branch;
    // The branch gets its own copy of the settings file, so pointing it at the proxy leaves the
    // prepared folder's file untouched.
    QFile::copy(QDir(home).filePath("mulan.ini"), QDir(branch.path()).filePath("mulan.ini"));
    Shop shop(branch.path(), "branch");
    shop.settings.load();
    shop.settings.db_host = "127.0.0.1";
    shop.settings.db_port = QString::number(port);
    // The proxy passes bytes through: TLS would only add its handshake to the connection.
    shop.settings.db_sslmode = "disable";
    // Saved into the branch folder's file before the store is opened.
    shop.settings.save();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!shop.open(&error)) {
        std::fprintf(stderr, "cannot open the store through the proxy: %s\n", qPrintable(error));
        return;
    }
    // The opening time includes connecting through the proxy.
    const double opening = timer.nsecsElapsed() / 1e6;
    shop.session.operatorCode = "branch";
    shop.session.operatorNumber = "199";
    const auto goods = goodsByName(shop.db, QString::fromUtf8(kService));
    if (!goods || !goods.value()) return;
    const auto factors = levelFactors(shop.db, QStringLiteral("普通卡"));
    QList<double> lineMs, settleMs, lookupMs;
    int lineTrips = 0, settleTrips = 0, lookupTrips = 0;
    // Round trips seen by the proxy: the first run of each (its statements prepared) and the last.
    QList<int> lookupTurns, lineTurns, settleTurns;
    // Uses counter 3's five cards, 773000 to 773004, which carry large balances from `prepare`.
    for (int i = 0; i < 5; ++i) {
        const QString fykh = cardOf(3, i);
        // `DatabaseFaults::count` starts counting statements on this connection afresh;
        // `statements` reads the count and `off` stops it.
        DatabaseFaults::count(shop.db);
        int turns = proxy.roundTrips();
        timer.restart();
        const auto found = findMembers(shop.db, fykh);
        lookupMs << timer.nsecsElapsed() / 1e6;
        lookupTurns << proxy.roundTrips() - turns;
        lookupTrips = DatabaseFaults::statements(shop.db);
        if (!found || found->count != 1) std::fprintf(stderr, "look-up of %s failed\n", qPrintable(fykh));

        const ItemMember m{fykh, "bench", "普通卡", "", "", "", factors.value()};
        DatabaseFaults::count(shop.db);
        turns = proxy.roundTrips();
        timer.restart();
        clearItemList(shop.db);
        addLine(shop.services, m, *goods.value(), "1", LineKind::Sale);
        Payment p;
        p.mode = PaymentMode::StoredValue;
        p.due = itemTotal(shop.db).value();
        p.dueText = QString::number(p.due, 'f', 2);
        // This time covers clearing the list, adding the line and totalling it, but not the
        // settlement.
        lineMs << timer.nsecsElapsed() / 1e6;
        lineTurns << proxy.roundTrips() - turns;
        lineTrips = DatabaseFaults::statements(shop.db);

        DatabaseFaults::count(shop.db);
        turns = proxy.roundTrips();
        timer.restart();
        const bool ok =
            settleCheckout(shop.services, {{fykh, "bench", "普通卡", "", "", ""}, p, {}, {}}).ok();
        settleMs << timer.nsecsElapsed() / 1e6;
        settleTurns << proxy.roundTrips() - turns;
        settleTrips = DatabaseFaults::statements(shop.db);
        DatabaseFaults::off(shop.db);
        if (!ok) std::fprintf(stderr, "checkout through the proxy refused\n");
    }
    std::printf("\nThrough a proxy delaying each direction %d ms (a round trip of %d ms), 5 times each:\n",
                delayMs, 2 * delayMs);
    std::printf("  opening the store (connect, schema check, scratch lists): %.0f ms\n", opening);
    std::printf("  member look-up by card number: %s ms, %d statements, %d round trips (the first: %d)\n",
                qPrintable(spread(lookupMs, "%.1f")), lookupTrips, lookupTurns.last(), lookupTurns.first());
    std::printf("  a line onto the checkout's list (clear, add, total): %s ms, %d statements, %d round trips "
                "(the first: %d)\n",
                qPrintable(spread(lineMs, "%.1f")), lineTrips, lineTurns.last(), lineTurns.first());
    std::printf("  the checkout's settlement: %s ms, %d statements, %d round trips (the first: %d)\n",
                qPrintable(spread(settleMs, "%.1f")), settleTrips, settleTurns.last(), settleTurns.first());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: `--counter` home counter seconds, as `measure` starts it.
    if (args.size() >= 5 && args[1] == "--counter")
        return runCounter(args[2], args[3].toInt(), args[4].toInt());
    // Missing arguments take the defaults; a non-numeric argument becomes 0.
    const int seconds = args.size() >= 2 ? args[1].toInt() : 10;
    const int rounds = args.size() >= 3 ? args[2].toInt() : 3;
    const int delayMs = args.size() >= 4 ? args[3].toInt() : 10;

    const QString pg = qEnvironmentVariable("MULAN_TEST_PGSQL");
    struct Backend {
        const char* name;
        QString server;
    };
    // SQLite always runs; PostgreSQL runs only when `MULAN_TEST_PGSQL` is set.
    QList<Backend> backends{{"SQLite", {}}};
    if (!pg.isEmpty())
        backends.append({"PostgreSQL", pg});
    else
        std::printf("PostgreSQL skipped: MULAN_TEST_PGSQL is not set\n");
    const int counts[] = {1, 2, 4};
    for (const Backend& b : backends) {
        // Each backend gets a fresh temporary folder, removed when this iteration ends.
        QTemporaryDir home;
        QString error;
        if (!prepare(home.path(), b.server, &error)) {
            std::fprintf(stderr, "%s: cannot prepare the store: %s\n", b.name, qPrintable(error));
            return 1;
        }
        // A separate connection of the main process reports the server settings and, on
        // PostgreSQL, is passed to `measure` to read the WAL statistics.
        Shop watch(home.path(), "watch");
        if (!watch.open(&error)) return 1;
        const bool onServer = watch.db.dialect().kind() == Dialect::Postgres;
        if (onServer)
            std::printf("\n%s: fsync=%s synchronous_commit=%s wal_sync_method=%s commit_delay=%s "
                        "commit_siblings=%s\n",
                        b.name, qPrintable(watch.db.scalar("show fsync").toString()),
                        qPrintable(watch.db.scalar("show synchronous_commit").toString()),
                        qPrintable(watch.db.scalar("show wal_sync_method").toString()),
                        qPrintable(watch.db.scalar("show commit_delay").toString()),
                        qPrintable(watch.db.scalar("show commit_siblings").toString()));
        else
            std::printf("\n%s: journal_mode=%s synchronous=%s (2 = FULL)\n", b.name,
                        qPrintable(watch.db.scalar("PRAGMA journal_mode").toString()),
                        qPrintable(watch.db.scalar("PRAGMA synchronous").toString()));
        std::fflush(stdout);
        // Indexed like `counts`: entry 0 is for one counter, 1 for two, 2 for four.
        QList<double> perSecond[3], busy[3], client[3], server[3], syncs[3], ratio2, ratio4;
        for (int r = 0; r < rounds; ++r) {
            double got[3] = {0, 0, 0};
            // Each round starts with a different count, so none always runs on a warmer store.
            for (int k = 0; k < 3; ++k) {
                // The starting count rotates each round: round 1 runs 1, 2, 4 counters; round 2
                // runs 2, 4, 1; round 3 runs 4, 1, 2.
                const int i = (k + r) % 3;
                const Run run = measure(app.applicationFilePath(), home.path(), counts[i], seconds,
                                        onServer ? &watch.db : nullptr);
                got[i] = run.perSecond;
                perSecond[i] << run.perSecond;
                // Machine busy is scaled to percent, and CPU per checkout to milliseconds.
                busy[i] << run.machineBusy * 100;
                client[i] << run.clientCpu * 1000;
                server[i] << run.serverCpu * 1000;
                if (run.walSyncs >= 0) syncs[i] << run.walSyncs;
            }
            // Ratios are recorded only when the single-counter run did some checkouts.
            if (got[0] > 0) {
                ratio2 << got[1] / got[0];
                ratio4 << got[2] / got[0];
            }
            std::printf("  round %d: %.1f/s %.1f/s %.1f/s\n", r + 1, got[0], got[1], got[2]);
            std::fflush(stdout);
        }
        std::printf("%s, %d rounds of %d s, medians (ranges):\n", b.name, rounds, seconds);
        for (int i = 0; i < 3; ++i)
            std::printf(
                "  %d counter(s): %s checkouts/s; machine busy %s %%; CPU per checkout: counters %s ms, "
                "server %s ms; WAL flushes per checkout %s\n",
                counts[i], qPrintable(spread(perSecond[i], "%.1f")), qPrintable(spread(busy[i], "%.0f")),
                qPrintable(spread(client[i], "%.2f")), qPrintable(spread(server[i], "%.2f")),
                qPrintable(spread(syncs[i], "%.2f")));
        std::printf("  2 vs 1: %s   4 vs 1: %s\n", qPrintable(spread(ratio2, "%.2fx")),
                    qPrintable(spread(ratio4, "%.2fx")));
        std::fflush(stdout);
        // The delayed-network measurement runs only on PostgreSQL and only with a positive delay.
        if (onServer && delayMs > 0) throughSlowNetwork(home.path(), delayMs);
    }
    return 0;
}
