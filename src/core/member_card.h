#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class Database;

// A new row of the member card table `fy_khkhb`, every column but the key. A null text (QString())
// is stored as NULL, an invalid date as NULL; amounts the card does not start with stay 0.
struct MemberCard {
    QString fykh;
    QString fyxm;
    QString pyzjh;
    QString fymm;
    QString fydj;
    double fyzk = 0;
    QString yhfs;
    QString yhfssm;
    double ckje = 0;
    double kxhje = 0;
    double fyjf = 0;
    double fyzjf = 0;
    double ljxhje = 0;
    double bcyjedh = 0;
    double ycs = 0;
    QDate yxrq;
    QString sfky = QStringLiteral("是");
    QString Sfzzsj = QStringLiteral("是");
    QString bzsm;
    QString cphm;
    QString csrq;
    QString dwzy;
    QString lxdh;
    QString email;
    QString ppxh;
    QString lxdz;
    QString qtxx;
    QString xslc = QStringLiteral("0");
    QString clys = QString("");
    QDate drq;
    QDateTime sj;
};

// Writes the card row into `table` (the card table, or a staging copy of it); a database error (a
// card number already taken among them) is thrown to the transaction around it.
void insertMemberCard(Database& db, const MemberCard& c, const QString& table = QStringLiteral("fy_khkhb"));
// The columns insertMemberCard writes, comma-separated: for copying staged cards in one statement.
QString memberCardColumns();
