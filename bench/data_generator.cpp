#include "data_generator.h"

#include "platform/clock.h"
#include "platform/database.h"

#include <QRandomGenerator>

void generateShop(Database& db, const Clock& clock, int cards, int depositsPerCard, int consumptionsPerCard) {
    QRandomGenerator rng(42);
    const QString names = QStringLiteral("张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗");
    Transaction tx(db);
    int serial = 0;
    for (int i = 0; i < cards; ++i) {
        const QString card = QString::number(100000 + i);
        const QString name = QString(names[i % names.size()]) + names[(i / 7) % names.size()];
        db.exec("insert into fy_khkhb(fykh,fyxm,pyzjh,fydj,kxhje,cphm,csrq,drq,sj) "
                "values(:k,:n,:p,'金卡',:b,:c,:r,:d,:t)",
                {{":k", card}, {":n", name}, {":p", QString("zs%1").arg(i % 100)}, {":b", rng.bounded(5000)},
                 {":c", QString("138%1").arg(i, 8, 10, QChar('0'))},
                 {":r", QString("%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'))},
                 {":d", clock.today().addDays(-rng.bounded(365))}, {":t", clock.now()}});
        for (int j = 0; j < depositsPerCard; ++j) {
            const QDate day = clock.today().addDays(-rng.bounded(365));
            db.exec("insert into fy_czb(jylsh,fykh,fyxm,jfrq,ckje,kxhje,czy) values(:j,:k,:n,:d,500,600,'admin')",
                    {{":j", QString("CZ%1001%2").arg(day.toString("yyMMdd")).arg(++serial, 6, 10, QChar('0'))},
                     {":k", card}, {":n", name}, {":d", day}});
        }
        for (int j = 0; j < consumptionsPerCard; ++j) {
            const QDate day = clock.today().addDays(-rng.bounded(365));
            db.exec("insert into fy_xhhzb(pzhm,fykh,fyxm,ssje,fkfs,drq,czy) values(:j,:k,:n,128,'储值卡',:d,'admin')",
                    {{":j", QString("XH%1001%2").arg(day.toString("yyMMdd")).arg(++serial, 6, 10, QChar('0'))},
                     {":k", card}, {":n", name}, {":d", day}});
        }
    }
    tx.commit();
}
