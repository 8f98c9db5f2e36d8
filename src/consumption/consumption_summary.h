#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class Database;

// The columns of a consumption line (`fy_xhmxb`) besides its voucher number, in the order the
// checkout and the count use copy them from the lines being entered (`fy_xhmxlsb`).
inline constexpr char kConsumptionLineColumns[] =
    "fykh,fyxm,fydj,yhfs,cphm,ppxh,sslb,spbh,spmc,pyzjh,dj,zzl,zhdj,sl,hjje,xhcs,cbje,"
    "ygxm,ygtcfs,ygtcbl,ygtcje,fkfs,czy,drq,sj,tsrq,sftsjl,sfcl";

// One row of the consumption summary `fy_xhhzb`: the voucher's member, what was due and taken in
// each payment part, the points and uses it moved, and the balance either side of it. Amounts a
// sale does not move stay 0.
struct ConsumptionSummary {
    QString pzhm;
    QString fykh;
    QString fyxm;
    QString cphm;
    QString ppxh;
    QString yhfs;
    QString fydj;
    double ysje = 0;
    double ssje = 0;
    QString fkfs;
    double xsje = 0;
    double ckje = 0;
    double xykje = 0;
    double djjfkje = 0;
    double sdjf = 0;
    double xhcs = 0;
    QDate drq;
    QDateTime sj;
    QString bzsm;
    QString czy;
    double yye = 0;
    double xye = 0;
};

// Writes the summary row; a database error is thrown to the transaction around it.
void insertConsumptionSummary(Database& db, const ConsumptionSummary& s);
