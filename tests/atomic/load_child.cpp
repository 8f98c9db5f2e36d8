// One of the counters the load test runs side by side on one store: it settles checkouts paid from
// the card and recharges on a handful of shared cards as fast as it can, and prints the serial of
// every operation reported as done.
// Usage: atomic_load_child <home> <seed> <operations> <operator number> <card>...

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <random>

#include "cards/deposits/recharge_ops.h"
#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "support/headless_counter.h"

namespace {

using Counter = HeadlessCounter;

void report(const char* what, const QString& detail) {
    std::printf("%s %s\n", what, detail.toUtf8().constData());
    std::fflush(stdout);
}

template <class T> void refused(const Outcome<T>& outcome) {
    report("refused", outcome.message());
}

void checkout(Counter& c, const QString& fykh, int quantity) {
    const auto card = c.db.row("select * from fy_khkhb where fykh= :k", {{":k", fykh}});
    const auto factors = levelFactors(c.db, card->value("fydj").toString());
    if (!factors) return refused(factors);
    const ItemMember m{fykh,
                       card->value("fyxm").toString(),
                       card->value("fydj").toString(),
                       card->value("yhfs").toString(),
                       card->value("cphm").toString(),
                       card->value("ppxh").toString(),
                       factors.value()};
    if (const auto cleared = clearItemList(c.db); !cleared) return refused(cleared);
    const auto goods = goodsByName(c.db, QStringLiteral("修眉"));
    if (!goods || !goods.value()) return report("refused", "no goods");
    if (const auto added = addLine(c.services, m, *goods.value(), QString::number(quantity), LineKind::Sale);
        !added)
        return refused(added);
    const auto total = itemTotal(c.db);
    if (!total) return refused(total);
    Payment p;
    p.mode = PaymentMode::StoredValue;
    p.due = total.value();
    p.dueText = QString::number(p.due, 'f', 2);
    const auto done =
        settleCheckout(c.services, {{m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh}, p, {}, {}});
    if (!done) return refused(done);
    report("done", done->pzhm);
}

void recharge(Counter& c, const QString& fykh, double amount) {
    Payment p;
    p.mode = PaymentMode::Cash;
    p.due = amount;
    p.dueText = QString::number(amount, 'f', 2);
    const auto done = rechargeCard(c.services, {fykh, p.dueText, {}, p});
    if (!done) return refused(done);
    report("done", done->serial);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: atomic_load_child <home> <seed> <operations> <operator number> <card>...\n");
        return 2;
    }
    Counter c(QString::fromLocal8Bit(argv[1]));
    std::mt19937 rng(quint32(QByteArray(argv[2]).toUInt()));
    const int operations = QByteArray(argv[3]).toInt();
    QStringList cards;
    for (int i = 5; i < argc; ++i)
        cards << QString::fromLocal8Bit(argv[i]);
    QString error;
    if (!c.open(&error)) {
        std::fprintf(stderr, "cannot open the store: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    c.session.operatorNumber = QString::fromLocal8Bit(argv[4]);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // With MULAN_LOAD_UNTIL naming a file, the counter works until that file appears (at most
    // `operations` times): a test keeps it busy beside some other work.
    const QString until = qEnvironmentVariable("MULAN_LOAD_UNTIL");
    try {
        for (int i = 0; i < operations && (until.isEmpty() || !QFileInfo::exists(until)); ++i) {
            const QString fykh = cards.at(pick(int(cards.size())));
            if (pick(3) == 0)
                recharge(c, fykh, (1 + pick(10000)) / 100.0);
            else
                checkout(c, fykh, 1 + pick(3));
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
