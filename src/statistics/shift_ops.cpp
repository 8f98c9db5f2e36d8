/*
 * Computes the shift takings. shiftPeriod reads the typed dates and times into a period.
 * paymentsOf turns that period into one union subquery over raw payments and daily totals.
 * shiftFigures runs a single conditional-sum select over that subquery, plus a refund subquery.
 * dailyTakings groups the same subquery by day and mode. takingsReportLines turns those rows into
 * a table with text bars, and shiftSheet lays the figures and that table out for printing. Any
 * statement that embeds PaymentRows.sql must also bind PaymentRows.carried's parameters.
 */
#include "statistics/shift_ops.h"

#include "core/date_text.h"
#include "core/money.h"
#include "platform/texts.h"

#include <QObject>

#include <algorithm>

namespace {

// "H:mm:ss" is tried before "H:mm", so "8:30" reads as 08:30:00. "8" gives an invalid time, which
// shiftPeriod refuses.
QTime typedTime(const QString& text) {
    const QString t = text.trimmed();
    QTime time = QTime::fromString(t, "H:mm:ss");
    if (!time.isValid()) time = QTime::fromString(t, "H:mm");
    return time;
}

// The conditional sums: alias, column summed, payment mode (empty: any) and kind.
struct Sum {
    const char* alias;
    const char* column;
    const char* mode;
    const char* kind;
};
// Every entry needs a mode or a kind, or its case would have an empty condition. Aliases must stay
// unique, because each one names a result column and its :m_ and :k_ parameters.
const Sum kSums[] = {
    {"cash_xf", "xsje", "现金", "消费"},       {"cash_cz", "xsje", "现金", "充值"},
    {"wechat_xf", "xsje", "微信", "消费"},     {"wechat_cz", "xsje", "微信", "充值"},
    {"alipay_xf", "xsje", "支付宝", "消费"},   {"alipay_cz", "xsje", "支付宝", "充值"},
    {"card_xf", "czkxhje", "", "消费"},        {"card_cz", "czkxhje", "", "充值"},
    {"credit_xf", "xykxhje", "", "消费"},      {"credit_cz", "xykxhje", "", "充值"},
    {"voucher_xf", "djjxhje", "", "消费"},     {"voucher_cz", "djjxhje", "", "充值"},
    {"combined_cash", "xsje", "联合结帐", ""},
};

// The payments of a period, as rows of drq, sffs, bz, the amounts and their number "payments":
// the whole days from their totals (sum_takings_day), the hours before and after them from the
// payment records, so a month reads one row per day, operator and mode, and a shift of a few
// hours reads its payments.
struct PaymentRows {
    QString sql;             // a subquery with its alias
    // Each branch's parameters are gathered here by carry. The branch prefixes h, d and t keep
    // names like :h_from and :t_from apart.
    Conditions carried{"q"}; // no condition of its own: the parameters of the branches
};

// Whole days are read from sum_takings_day, and the partial hours at each end are read from
// fy_sffsb. Example: from D 08:00:00 to D+2 17:59:59 gives end D+2 18:00:00, firstDay D+1 and
// lastDay D+1. That yields raw records for D 08:00 up to D+1 00:00, the daily row of D+1, and raw
// records for D+2 00:00 up to 18:00.
PaymentRows paymentsOf(const QDateTime& from, const QDateTime& to, const QString& czy) {
    // `to` is the last second counted, so the upper bound is one second later and used
    // exclusively.
    const QDateTime end = to.addSecs(1);
    // A period starting after midnight leaves its first day partial, so whole days begin on the
    // next day.
    const QDate firstDay = from.time() == QTime(0, 0) ? from.date() : from.date().addDays(1);
    const QDate lastDay = end.date().addDays(-1);
    const QString columns = "drq, sffs, bz, sfje, xsje, czkxhje, xykxhje, djjxhje";
    PaymentRows out;
    QStringList branches;
    const auto records = [&](const QString& prefix, const QDateTime& a, const QDateTime& b) {
        // Empty pieces are skipped. From D 0:00:00 to D 23:59:59, both the head and tail pieces
        // are empty and only the daily branch remains.
        if (a >= b) return;
        Conditions c(prefix);
        // The half-open range means a payment at exactly midnight falls into one piece only.
        c.raw(QString("sj >= :%1_from and sj < :%1_to").arg(prefix),
              {{":" + prefix + "_from", a}, {":" + prefix + "_to", b}})
            .exact("czy", czy);
        // Each raw record counts as one payment. The daily branch brings its stored count, so
        // sum(payments) treats both alike.
        branches << "select " + columns + ", 1 as payments from fy_sffsb" + c.whereClause();
        out.carried.carry(c);
    };
    if (firstDay <= lastDay) {
        records("h", from, firstDay.startOfDay());
        Conditions days("d");
        days.dates("drq", firstDay, lastDay).exact("czy", czy);
        // Every branch selects the same columns plus payments, because a union needs matching
        // column lists.
        branches << "select " + columns + ", payments from sum_takings_day" + days.whereClause();
        out.carried.carry(days);
        records("t", lastDay.addDays(1).startOfDay(), end);
    } else {
        // A period within one day, or shorter than a whole day, such as D 08:00:00 to D 16:00:00,
        // gives firstDay after lastDay. It is read entirely from the records.
        records("h", from, end);
    }
    // union all keeps identical rows from different branches so that none drop out of the sums.
    out.sql = "(" + branches.join(" union all ") + ") stat_pay";
    return out;
}

} // namespace

// Modes keep their first-appearance order, which is also the column order of the takings table.
QStringList modesOf(const QList<DailyTakings>& takings) {
    QStringList out;
    for (const DailyTakings& t : takings)
        if (!out.contains(t.mode)) out << t.mode;
    return out;
}

// Days are deduplicated, then sorted ascending.
QList<QDate> daysOf(const QList<DailyTakings>& takings) {
    QList<QDate> out;
    for (const DailyTakings& t : takings)
        if (!out.contains(t.day)) out << t.day;
    std::sort(out.begin(), out.end());
    return out;
}

// All four texts are parsed before any check. The first invalid one, in the order fromDate,
// fromTime, toDate, toTime, names the refused field.
Outcome<ShiftPeriod> shiftPeriod(const ShiftFilter& f) {
    const QDate fromDate = parseTypedDate(f.fromDate);
    const QDate toDate = parseTypedDate(f.toDate);
    const QTime fromTime = typedTime(f.fromTime);
    const QTime toTime = typedTime(f.toTime);
    const struct {
        bool ok;
        const char* field;
    } checks[] = {{fromDate.isValid(), "fromDate"},
                  {fromTime.isValid(), "fromTime"},
                  {toDate.isValid(), "toDate"},
                  {toTime.isValid(), "toTime"}};
    for (const auto& c : checks)
        if (!c.ok) return Outcome<ShiftPeriod>::refuse(tr("时间格式不对！"), c.field);
    return ShiftPeriod{QDateTime(fromDate, fromTime), QDateTime(toDate, toTime)};
}

// First the period and the payment subquery are built. Then the one select is assembled with its
// parameters, the operator's name is looked up, and the row's aliases are read into the figures.
Outcome<ShiftFigures> shiftFigures(Database& db, const ShiftFilter& filter) {
    const auto period = shiftPeriod(filter);
    if (!period) return period.refusal();
    const PaymentRows payments = paymentsOf(period->from, period->to, filter.czy);
    // Refunds count by day: every refund of the period's days, whatever its hour.
    Conditions refunds("r");
    // Refunds are matched by whole dates. A shift from D 08:00 to D 16:00 counts every refund
    // dated D.
    refunds.dates("tkrq", period->from.date(), period->to.date()).exact("czy", filter.czy);

    // The parameters are merged from the subquery branches and the refund conditions. The mode and
    // kind values for each sum are added in the loop below.
    Params params = payments.carried.params();
    params.insert(refunds.params());
    // coalesce turns the sums over an empty period into 0 instead of null.
    QStringList select{"coalesce(sum(payments), 0) as stat_count", "coalesce(sum(sfje), 0) as total"};
    for (const Sum& s : kSums) {
        QStringList when;
        // A non-empty mode adds a condition. For example, cash_xf becomes "coalesce(sum(case when
        // sffs= :m_cash_xf and bz= :k_cash_xf then xsje end), 0) as cash_xf".
        if (*s.mode) {
            when << QString("sffs= :m_%1").arg(s.alias);
            params.insert(QString(":m_%1").arg(s.alias), QString::fromUtf8(s.mode));
        }
        if (*s.kind) {
            when << QString("bz= :k_%1").arg(s.alias);
            params.insert(QString(":k_%1").arg(s.alias), QString::fromUtf8(s.kind));
        }
        select << QString("coalesce(sum(case when %1 then %2 end), 0) as %3")
                      .arg(when.join(" and "), QString::fromLatin1(s.column), QString::fromLatin1(s.alias));
    }
    // The refunds are a scalar subquery on fy_tkb. The outer select has sums and no grouping, so
    // it yields one row.
    select << "(select coalesce(sum(tkje), 0) from fy_tkb" + refunds.whereClause() + ") as refunds";
    const QString sql = "select " + select.join(", ") + " from " + payments.sql;

    std::optional<Row> row;
    QString operatorName;
    // Any DbError from either query refuses the whole figures, with the title "错误".
    try {
        row = db.row(sql, params);
        if (!filter.czy.trimmed().isEmpty())
            operatorName =
                db.scalar("select loginuser from userk where dm= :dm", {{":dm", filter.czy.trimmed()}})
                    .toString();
    } catch (const DbError& e) {
        return Outcome<ShiftFigures>::refuse(e.message(), {}, tr("错误"));
    }
    // When no row came back, every figure reads as 0.
    const auto v = [&](const char* alias) { return row ? row->value(alias).toDouble() : 0.0; };
    ShiftFigures out;
    out.periodText =
        period->from.toString("yyyy-MM-dd H:mm:ss") + tr("到") + period->to.toString("yyyy-MM-dd H:mm:ss");
    if (filter.czy.trimmed().isEmpty())
        out.operatorText = tr("全部");
    else
        out.operatorText = filter.czy.trimmed() + (operatorName.isEmpty() ? QString() : " " + operatorName);
    out.cashConsumption = v("cash_xf");
    out.cashDeposit = v("cash_cz");
    out.wechatConsumption = v("wechat_xf");
    out.wechatDeposit = v("wechat_cz");
    out.alipayConsumption = v("alipay_xf");
    out.alipayDeposit = v("alipay_cz");
    out.cardConsumption = v("card_xf");
    out.cardDeposit = v("card_cz");
    out.creditConsumption = v("credit_xf");
    out.creditDeposit = v("credit_cz");
    out.voucherConsumption = v("voucher_xf");
    out.voucherDeposit = v("voucher_cz");
    out.combinedCash = v("combined_cash");
    out.total = v("total");
    // The window's note names these three parts.
    out.cashReceived = out.cashConsumption + out.cashDeposit + out.combinedCash;
    out.refunds = v("refunds");
    // This is the number of payments, counting one for each raw record plus each daily row's
    // stored count.
    out.payments = row ? row->value("stat_count").toInt() : 0;
    return out;
}

// This returns 16 lines, which are all the figures including the refunds, with full-width colons.
QList<std::pair<QString, double>> shiftLines(const ShiftFigures& f) {
    return {{tr("现金消费："), f.cashConsumption},      {tr("现金交费："), f.cashDeposit},
            {tr("微信消费："), f.wechatConsumption},    {tr("微信充值交费："), f.wechatDeposit},
            {tr("支付宝消费："), f.alipayConsumption},  {tr("支付宝充值交费："), f.alipayDeposit},
            {tr("储值卡消费："), f.cardConsumption},    {tr("储值卡交费："), f.cardDeposit},
            {tr("信用卡消费："), f.creditConsumption},  {tr("信用卡交费："), f.creditDeposit},
            {tr("代金卷消费："), f.voucherConsumption}, {tr("代金卷交费："), f.voucherDeposit},
            {tr("联合结帐现金："), f.combinedCash},     {tr("总营业金额："), f.total},
            {tr("实收现金："), f.cashReceived},         {tr("退卡金额："), f.refunds}};
}

// Deposits are matched by payment time within the exact period and read along ix_czb_fykh, since
// there is no card filter.
Outcome<QueryStatements> shiftDepositsQuery(const ShiftFilter& filter) {
    const auto period = shiftPeriod(filter);
    if (!period) return period.refusal();
    Conditions c;
    c.period("jfsj", period->from, period->to).exact("czy", filter.czy);
    QueryStatements out;
    out.list = {"*", "fy_czb", c, {}, {"fykh", "iid"}};
    out.list.index = "ix_czb_fykh";
    out.totals = TotalsStatement{"fy_czb", c, {{"ckje", "sum(ckje)"}, {"kxhje", "sum(kxhje)"}}};
    return out;
}

// The payment subquery is grouped by day and mode, and rows are read in day then mode order. The
// subquery's carried parameters serve as the list's conditions.
Outcome<QList<DailyTakings>> dailyTakings(Database& db, const QDateTime& from, const QDateTime& to,
                                          const QString& czy) {
    const PaymentRows payments = paymentsOf(from, to, czy);
    const ListStatement list{
        "drq, sffs, sum(sfje) as sfje", payments.sql, payments.carried, "drq, sffs", {"drq", "sffs"}};
    QList<DailyTakings> out;
    const auto read = streamRows(db, list, -1, [&](const Row& r) {
        out << DailyTakings{dbDate(r.value("drq")), r.value("sffs").toString(), r.value("sfje").toDouble()};
        return true;
    });
    if (!read) return read.refusal();
    return out;
}

// No rows give no lines. Otherwise the lines are a title, a header of the date, each mode and the
// total, then for each day a row of amounts followed by a bar line.
QList<ReportLine> takingsReportLines(const QList<DailyTakings>& takings) {
    QList<ReportLine> out;
    const QStringList modes = modesOf(takings);
    const QList<QDate> days = daysOf(takings);
    if (days.isEmpty()) return out;
    QList<double> totals;
    for (const QDate& day : days) {
        double total = 0;
        for (const DailyTakings& t : takings)
            if (t.day == day) total += t.amount;
        totals << total;
    }
    // The largest day is used as the scale, but never below 1. Day totals of 200 and 50 give 40
    // and 10 blocks.
    const double top = std::max(1.0, *std::max_element(totals.begin(), totals.end()));
    out << ReportLine::text(QObject::tr("每日营业金额（按付款方式）"), ReportAlign::Left, {10, true});
    QStringList heads{QObject::tr("日期")};
    heads << modes << QObject::tr("合计");
    out << ReportLine::fields(heads, {9, true});
    for (int i = 0; i < days.size(); ++i) {
        QStringList cells{days[i].toString("yyyy-MM-dd")};
        for (const QString& mode : modes) {
            double amount = 0;
            for (const DailyTakings& t : takings)
                if (t.day == days[i] && t.mode == mode) amount += t.amount;
            cells << twoDecimals(amount);
        }
        cells << twoDecimals(totals[i]);
        out << ReportLine::fields(cells, {9, false});
        // The bar of the day, drawn with block characters: a chart that any printer prints.
        const int blocks = totals[i] > 0 ? std::max(1, int(40 * totals[i] / top)) : 0;
        out << ReportLine::text(QString(blocks, QChar(0x2588)), ReportAlign::Left, {6, false});
    }
    return out;
}

// Lays out a B5 portrait sheet. The page header holds the shop name, the title and a rule. Then
// come label-value lines for the period, operator, 15 figures without the refunds, and the print
// time, followed by the takings table only when there are takings.
ReportDocument shiftSheet(const ShiftFigures& f, const QString& shopName, const QDateTime& printedAt,
                          const QList<DailyTakings>& takings) {
    ReportDocument doc;
    doc.name = tr("综合票据表");
    doc.pageSize = QPageSize(QPageSize::B5);
    doc.orientation = QPageLayout::Portrait;
    doc.pageHeader << ReportLine::text(shopName, ReportAlign::Center, {11, false});
    doc.pageHeader << ReportLine::text(tr("综合票据表"), ReportAlign::Center, {16, true});
    doc.pageHeader << ReportLine::rule();
    const auto line = [&](const QString& label, const QString& value) {
        doc.addLine(ReportLine::at({{label, 10, 45}, {value, 55, 0}}, {11, false}));
    };
    line(tr("统计时间:"), f.periodText);
    line(tr("操作员:"), f.operatorText);
    const QList<std::pair<QString, double>> figures = {
        {tr("现金消费:"), f.cashConsumption},      {tr("现金交费:"), f.cashDeposit},
        {tr("微信消费:"), f.wechatConsumption},    {tr("微信交费:"), f.wechatDeposit},
        {tr("支付宝消费:"), f.alipayConsumption},  {tr("支付宝交费:"), f.alipayDeposit},
        {tr("储值卡消费:"), f.cardConsumption},    {tr("储值卡交费:"), f.cardDeposit},
        {tr("信用卡消费:"), f.creditConsumption},  {tr("信用卡交费:"), f.creditDeposit},
        {tr("代金卷消费:"), f.voucherConsumption}, {tr("代金卷交费:"), f.voucherDeposit},
        {tr("联合结帐现金:"), f.combinedCash},     {tr("总营业金额:"), f.total},
        {tr("实收现金:"), f.cashReceived}};
    for (const auto& [label, value] : figures)
        line(label, twoDecimals(value));
    line(tr("打印时间:"), printedAt.toString("yyyy-MM-dd HH:mm:ss"));
    if (!takings.isEmpty()) {
        doc.addLine(ReportLine::rule());
        for (const ReportLine& l : takingsReportLines(takings))
            doc.addLine(l);
    }
    return doc;
}
