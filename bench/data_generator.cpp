/*
 * Builds a year of made-up shop history in a store and keeps the result as a reusable file. The
 * helpers `prepared` and `run` end the program on any SQL error, so callers never handle failures.
 * `generateShop` prepares each insert once and then writes every member, deposit and consumption
 * inside a single transaction. `cachedShopFile` returns an existing file if there is one.
 * Otherwise it opens a fresh store in a scratch home, fills it with `generateShop`, and copies the
 * store file out.
 */
#include "data_generator.h"

#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The statement is prepared on the database's own handle, so it runs inside any transaction open
// on that connection.
QSqlQuery prepared(Database& db, const QString& sql) {
    QSqlQuery q(db.handle());
    if (!q.prepare(sql)) qFatal("%s", qPrintable(q.lastError().text()));
    return q;
}

// Values bind by position in list order, so each list must follow the `?` placeholders of its
// statement.
void run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
}

} // namespace

void generateShop(Database& db, const Clock& clock, int cards, int depositsPerCard, int consumptionsPerCard,
                  int linesPerConsumption) {
    // The seed is fixed, so the same counts and the same clock produce identical data on every
    // run.
    QRandomGenerator rng(42);
    const QString surnames = QStringLiteral("张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗");
    const QString given = QStringLiteral("丽娜静敏燕芳婷雪梅兰");
    const QString goods[] = {QStringLiteral("面部护理"), QStringLiteral("精油按摩"),
                             QStringLiteral("美白面膜"), QStringLiteral("洗发水"), QStringLiteral("修眉")};
    // The indexes take keys in random order: with SQLite's small default page cache every insert
    // would read its index pages back from the file. A cache holding the whole shop (about 9 KB a
    // member) keeps them; once the pages outgrow it, writing slows to a crawl.
    db.exec(QString("PRAGMA cache_size = -%1").arg(qint64(cards) * 12 + 1000000)); // KiB
    // Every insert goes into this one transaction, which is committed only after the last member.
    Transaction tx(db);
    QSqlQuery card =
        prepared(db, "insert into fy_khkhb(fykh,fyxm,pyzjh,fydj,yhfs,ckje,kxhje,fyjf,cphm,lxdh,csrq,"
                     "drq,sj,fymm) values(?,?,?,'金卡','无优惠',?,?,?,?,?,?,?,?,'')");
    QSqlQuery loss = prepared(db, "insert into fy_gsb(fykh,fyxm,gsbz) values(?,?,'否')");
    QSqlQuery deposit = prepared(db, "insert into fy_czb(jylsh,fykh,fyxm,jfrq,jfsj,ckje,kxhje,czy,ckbz,fkfs) "
                                     "values(?,?,?,?,?,500,600,'admin','充值','现金')");
    QSqlQuery payment =
        prepared(db, "insert into fy_sffsb(jylsh,fykh,fyxm,sffs,sfje,xsje,czkxhje,czy,drq,sj,bz) "
                     "values(?,?,?,?,?,?,?,'admin',?,?,?)");
    QSqlQuery summary =
        prepared(db, "insert into fy_xhhzb(pzhm,fykh,fyxm,fydj,ysje,ssje,fkfs,ckje,xsje,sdjf,drq,sj,"
                     "czy) values(?,?,?,'金卡',?,?,?,?,?,1,?,?,'admin')");
    QSqlQuery line =
        prepared(db, "insert into fy_xhmxb(pzhm,fykh,fyxm,spmc,spbh,sslb,dj,zzl,zhdj,sl,hjje,cbje,"
                     "ygxm,czy,drq,sj,tsrq,sftsjl,sfcl) values(?,?,?,?,?,'服务类',64,1,64,1,64,20,'小美',"
                     "'admin',?,?,?,'否','否')");
    qint64 serial = 0;
    // One counter serves both prefixes, so deposit and consumption numbers never collide. For
    // example, prefix CZ, day 2024-03-04 and the first call give CZ2403040010000001.
    auto serialFor = [&](const char* prefix, const QDate& day) {
        return QString("%1%2001%3").arg(prefix, day.toString("yyMMdd")).arg(++serial, 7, 10, QChar('0'));
    };
    const QString yyyyMmDd = "yyyy-MM-dd";
    auto dayText = [&](const QDate& d) { return d.toString(yyyyMmDd); };
    // Times fall between 09:00:00 and 18:59:59. For example, second 40000 wraps to 4000, which
    // gives 10:06:40.
    auto timeText = [&](const QDate& d, int second) {
        return d.startOfDay().addSecs(9 * 3600 + second % 36000).toString("yyyy-MM-dd HH:mm:ss");
    };
    for (int i = 0; i < cards; ++i) {
        const QString number = QString::number(100000 + i);
        // The surname cycles through the 20 surname characters. The given name advances every 20
        // members over 10 characters, so names repeat after 200 members.
        const QString name = QString(surnames[i % surnames.size()]) + given[(i / 20) % given.size()];
        const QDate joined = clock.today().addDays(-rng.bounded(365));
        // The stored balance is 500 times the deposit count, matching the 500 of each deposit row.
        // Birthdays stop at day 28 so that every month has a valid date.
        run(card, {number, name, QString("z%1").arg(i % 1000), 500.0 * depositsPerCard, rng.bounded(5000),
                   rng.bounded(300), QString("138%1").arg(i, 8, 10, QChar('0')),
                   QString("020%1").arg(i, 8, 10, QChar('0')),
                   QString("%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')),
                   dayText(joined), timeText(joined, i)});
        run(loss, {number, name});
        for (int j = 0; j < depositsPerCard; ++j) {
            const QDate day = clock.today().addDays(-rng.bounded(365));
            const QString s = serialFor("CZ", day);
            run(deposit, {s, number, name, dayText(day), timeText(day, j * 977 + i)});
            // Each deposit also writes a payment record with the same serial and the same time.
            run(payment, {s, number, name, "现金", 500.0, 500.0, 0.0, dayText(day),
                          timeText(day, j * 977 + i), "充值"});
        }
        for (int j = 0; j < consumptionsPerCard; ++j) {
            const QDate day = clock.today().addDays(-rng.bounded(365));
            const QString s = serialFor("XH", day);
            // When (i + j) is a multiple of 3 the member pays cash; otherwise the payment comes
            // from the stored balance. The amount goes to the cash column or the card column to
            // match.
            const bool stored = (i + j) % 3 != 0;
            // Each line costs 64, so two lines give 128, which equals the sum of the line rows
            // below.
            const double amount = 64.0 * linesPerConsumption;
            const QString mode = stored ? "储值卡" : "现金";
            run(payment, {s, number, name, mode, amount, stored ? 0.0 : amount, stored ? amount : 0.0,
                          dayText(day), timeText(day, j * 1223 + i), "消费"});
            run(summary, {s, number, name, amount, amount, mode, stored ? amount : 0.0, stored ? 0.0 : amount,
                          dayText(day), timeText(day, j * 1223 + i)});
            for (int k = 0; k < linesPerConsumption; ++k) {
                // The goods cycle through all five items by (i + j + k).
                const int g = (i + j + k) % 5;
                run(line, {s, number, name, goods[g], QString("SP%1").arg(g), dayText(day),
                           timeText(day, j * 1223 + i), dayText(day.addDays(720))});
            }
        }
    }
    tx.commit();
}

QString cachedShopFile(const Clock& clock, int cards, int depositsPerCard, int consumptionsPerCard,
                       int linesPerConsumption) {
    // The name holds all four counts, so each size gets its own file. A file already present is
    // reused without checking its contents.
    const QString path = QDir::temp().filePath(QString("mulan-bench-shop-%1-%2-%3-%4.db")
                                                   .arg(cards)
                                                   .arg(depositsPerCard)
                                                   .arg(consumptionsPerCard)
                                                   .arg(linesPerConsumption));
    if (QFile::exists(path)) return path;
    const QString home = QDir::temp().filePath("mulan-bench-shop-home");
    // The scratch home is emptied so that `openStore` starts from a new store.
    QDir(home).removeRecursively();
    Settings settings;
    settings.admin_password = "8888";
    {
        // The scope ends the connection before the file is copied.
        Database db("generator");
        QString error;
        if (!openStore(db, home, settings, clock, &error, false)) qFatal("%s", qPrintable(error));
        generateShop(db, clock, cards, depositsPerCard, consumptionsPerCard, linesPerConsumption);
        db.close();
    }
    if (!QFile::copy(storeFilePath(home), path))
        qFatal("cannot keep the generated shop at %s", qPrintable(path));
    QDir(home).removeRecursively();
    return path;
}
