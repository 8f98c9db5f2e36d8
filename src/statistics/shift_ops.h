#pragma once

#include <QDateTime>
#include <QList>

#include "core/query_base.h"
#include "platform/report.h"

// The shift takings of "综合统计" and "交班统计": every payment of a period by payment mode and
// kind, the whole business, the cash received and the card refunds.

// A period as typed: date and time "from" and "to"; an operator code, blank for all operators.
struct ShiftFilter {
    QString fromDate;
    QString fromTime;
    QString toDate;
    QString toTime;
    QString czy;
};

// The period read from the typed texts; refuses with "时间格式不对！" (field "fromDate", ...).
struct ShiftPeriod {
    QDateTime from;
    QDateTime to; // the last second counted; payments before to + 1 second count
};
Outcome<ShiftPeriod> shiftPeriod(const ShiftFilter& filter);

// The figures of the sheet, in the order printed.
struct ShiftFigures {
    QString periodText;   // "2024-03-05 0:00:00到2024-03-05 23:59:59"
    QString operatorText; // the operator queried, "全部" when none
    double cashConsumption = 0, cashDeposit = 0;
    double wechatConsumption = 0, wechatDeposit = 0;
    double alipayConsumption = 0, alipayDeposit = 0;
    double cardConsumption = 0, cardDeposit = 0;
    double creditConsumption = 0, creditDeposit = 0;
    double voucherConsumption = 0, voucherDeposit = 0;
    double combinedCash = 0; // the cash part of "联合结帐" payments, of either kind
    double total = 0;        // every payment of the period
    double cashReceived = 0; // cash consumption + cash deposit + combined cash
    double refunds = 0;      // card returns, by day
    int payments = 0;
};

// The figures by one conditional-sum statement over the payments of the period (the refunds of
// the period's days in the same statement).
Outcome<ShiftFigures> shiftFigures(Database& db, const ShiftFilter& filter);

// The label and value lines of the figures, as shown and printed: {"现金消费：", 100}, ...
QList<std::pair<QString, double>> shiftLines(const ShiftFigures& figures);

// The deposits of the period ("充值记录"): list by card number and the totals of ckje and kxhje.
Outcome<QueryStatements> shiftDepositsQuery(const ShiftFilter& filter);

// The takings of the period per day and per payment mode, for the chart.
struct DailyTakings {
    QDate day;
    QString mode;
    double amount = 0;
};
Outcome<QList<DailyTakings>> dailyTakings(Database& db, const QDateTime& from, const QDateTime& to,
                                          const QString& czy = {});

// The chart's figures as report lines, printed with the report: one line per day with its amount
// per payment mode and its total, and a bar in proportion to the largest day.
QList<ReportLine> takingsReportLines(const QList<DailyTakings>& takings);
// The payment modes of the takings in the order they first appear, and their days in order.
QStringList modesOf(const QList<DailyTakings>& takings);
QList<QDate> daysOf(const QList<DailyTakings>& takings);

// The sheet "综合票据表" (B5): the shop's name, the title, the period, the operator queried, every
// figure but the refunds, the time printed, and the takings per day.
ReportDocument shiftSheet(const ShiftFigures& figures, const QString& shopName, const QDateTime& printedAt,
                          const QList<DailyTakings>& takings);
