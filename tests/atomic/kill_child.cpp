// The counter the kill test kills: it opens the shop's store in the folder it is given and settles
// checkouts, reversals, recharges and card replacements without pause until it is killed.
// Usage: atomic_kill_child <home> <seed>

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "cards/deposits/recharge_ops.h"
#include "cards/lifecycle/card_loss_ops.h"
#include "cards/lifecycle/card_replacement_ops.h"
#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "support/headless_counter.h"

namespace {

struct Counter : HeadlessCounter {
    Counter(const QString& home, quint32 seed) : HeadlessCounter(home), rng(seed) {}

    std::mt19937 rng;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    double cents(int maxYuan) { return below(maxYuan * 100) / 100.0 + 0.01; }

    QStringList cards(const QString& where) {
        QStringList out;
        for (const Row& r : db.rows("select k.fykh from fy_khkhb k left join fy_gsb g on g.fykh=k.fykh "
                                    "where k.fykh<>'0000' and " +
                                    where + " order by k.fykh"))
            out << r.value("fykh").toString();
        return out;
    }

    Payment payment(double due, bool storedAllowed, double balance) {
        Payment p;
        p.due = due;
        p.dueText = QString::number(due, 'f', 2);
        const PaymentMode modes[] = {PaymentMode::Cash,       PaymentMode::StoredValue,
                                     PaymentMode::CreditCard, PaymentMode::Voucher,
                                     PaymentMode::Combined,   PaymentMode::WechatAlipay};
        p.mode = modes[below(6)];
        if (!storedAllowed && p.mode == PaymentMode::StoredValue) p.mode = PaymentMode::Cash;
        if (p.mode == PaymentMode::WechatAlipay) p.method = below(2) ? "微信" : "支付宝";
        if (p.mode == PaymentMode::Combined) {
            // Whole cents in every part, the stored part within the balance.
            const qint64 total = qRound64(due * 100);
            const qint64 stored = storedAllowed ? std::min<qint64>(total / 2, qint64(balance * 100)) : 0;
            const qint64 credit = (total - stored) / 3;
            const qint64 voucher = (total - stored - credit) / 2;
            p.storedPart = stored / 100.0;
            p.creditPart = credit / 100.0;
            p.voucherPart = voucher / 100.0;
            p.cashPart = (total - stored - credit - voucher) / 100.0;
        }
        return p;
    }

    // Refusals are part of the work (a balance too small for the payment); they go to the error
    // output, where the test shows them should the counter stop by itself.
    template <class T> static void note(const char* what, const Outcome<T>& outcome) {
        if (!outcome)
            std::fprintf(stderr, "%s refused: %s\n", what, outcome.message().toLocal8Bit().constData());
    }

    void settle(bool reversal) {
        const QStringList open = cards("coalesce(g.gsbz,'否')<>'是'");
        if (open.isEmpty()) return;
        const QString fykh = open.at(below(open.size()));
        const Row card = *db.row("select * from fy_khkhb where fykh= :k", {{":k", fykh}});
        const auto factors = levelFactors(db, card.value("fydj").toString());
        if (!factors) return;
        const ItemMember m{fykh,
                           card.value("fyxm").toString(),
                           card.value("fydj").toString(),
                           card.value("yhfs").toString(),
                           card.value("cphm").toString(),
                           card.value("ppxh").toString(),
                           factors.value()};
        if (!clearItemList(db)) return;
        static const char* const goods[] = {"保湿面霜", "洗面奶", "面部护理", "精油按摩", "补水面膜", "修眉"};
        for (int i = 0, lines = 1 + below(3); i < lines; ++i) {
            const auto row = goodsByName(db, QString::fromUtf8(goods[below(6)]));
            if (!row || !row.value()) return;
            addLine(services, m, *row.value(), QString::number(1 + below(3)),
                    reversal ? LineKind::Reversal : LineKind::Sale);
        }
        const auto total = itemTotal(db);
        if (!total) return;
        const double balance = card.value("kxhje").toDouble();
        const double due = std::abs(total.value());
        SettlementRequest r{{m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh},
                            payment(due, reversal || due <= balance, balance),
                            {},
                            {}};
        note(reversal ? "reversal" : "checkout",
             reversal ? settleReversal(services, r) : settleCheckout(services, r));
    }

    void recharge() {
        const QStringList open = cards("coalesce(g.gsbz,'否')<>'是'");
        if (open.isEmpty()) return;
        const QString fykh = open.at(below(open.size()));
        const QString scheme =
            db.scalar("select yhfs from fy_khkhb where fykh= :k", {{":k", fykh}}).toString();
        const double charged = cents(800);
        const auto credited = creditedForCharge(db, scheme, QString::number(charged, 'f', 2));
        if (!credited) return;
        // The scheme's ratio can give a third decimal; the operator types the amount in cents.
        const QString typed = QString::number(std::round(credited->toDouble() * 100) / 100, 'f', 2);
        note("recharge", rechargeCard(services, {fykh, typed, {}, payment(charged, false, 0)}));
    }

    // A new number no card has had.
    QString freshNumber() {
        for (;;) {
            const QString n = QString("9%1").arg(100000 + below(900000));
            if (!db.exists(
                    "select fykh from fy_khkhb where fykh= :n1 union select fykh from fy_hkb where fykh= :n2 "
                    "union select xfykh from fy_hkb where xfykh= :n3",
                    {{":n1", n}, {":n2", n}, {":n3", n}}))
                return n;
        }
    }

    void replace(const QString& fykh) {
        const QString password = QString::number(1000 + below(9000));
        note("replacement",
             replaceCard(services, MemberPasswordCheck(fykh), {fykh, {}, freshNumber(), password, password}));
    }

    void step() {
        // A card left lost by an earlier kill gets its replacement first.
        const QStringList lost = cards("g.gsbz='是'");
        if (!lost.isEmpty()) return replace(lost.first());
        const int pick = below(100);
        if (pick < 50) return settle(false);
        if (pick < 60) return settle(true);
        if (pick < 90) return recharge();
        const QStringList open = cards("coalesce(g.gsbz,'否')<>'是'");
        if (open.isEmpty()) return;
        const QString fykh = open.at(below(open.size()));
        if (reportCardLost(services, MemberPasswordCheck(fykh), {fykh, {}})) replace(fykh);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: atomic_kill_child <home> <seed>\n");
        return 2;
    }
    Counter counter(QString::fromLocal8Bit(argv[1]), quint32(QByteArray(argv[2]).toUInt()));
    QString error;
    if (!counter.open(&error, true)) {
        std::fprintf(stderr, "cannot open the store: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        try {
            counter.step();
            // One dot per piece of work done, so that the test can let the counter get going.
            std::fputc('.', stdout);
            std::fflush(stdout);
        } catch (const DbError& e) {
            // A read of the loop itself failed; the operations report their own errors.
            std::fprintf(stderr, "database error: %s\n", e.message().toLocal8Bit().constData());
            return 1;
        }
    }
}
