/*
 * Builds the consumption receipt report. The Services overload reads the summary from fy_xhhzb and
 * the item lines from fy_xhmxb by voucher number, refusing on a missing summary or a database
 * error. The builder then picks one of two layouts by payment mode. A stored-value card gets a
 * title block with card, date, amount, both balances and the balance in capital figures. Other
 * payments get a card and name line in rollOnly, plus the session's left margin. Item rows,
 * totals, operator and shop contact lines follow in both.
 */
#include "consumption/consumption_receipt.h"

#include <QCoreApplication>

#include "core/money.h"
#include "core/operation.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/texts.h"

namespace {

constexpr double kLabelMm = 20;
constexpr double kHalfMm = 78;
const ReportStyle kTotal{10, true};

// GBK takes one byte for ASCII and two for every other character it encodes.
int gbkBytes(char32_t c) {
    // Any code point from 0x80 up counts as two, whether or not GBK can encode it.
    return c < 0x80 ? 1 : 2;
}

ReportLine pair(const QString& label, const QString& value, const QString& label2 = {},
                const QString& value2 = {}) {
    // Positions in millimetres: label 0–20, value from 20 for 58, second label from 78 for 20, and
    // second value from 98 with width 0.
    QList<ReportSegment> s{{label, 0, kLabelMm}, {value, kLabelMm, kHalfMm - kLabelMm}};
    // The second pair is added only if it has text, so a one-pair line has just two segments.
    if (!label2.isEmpty() || !value2.isEmpty()) {
        s << ReportSegment{label2, kHalfMm, kLabelMm};
        s << ReportSegment{value2, kHalfMm + kLabelMm, 0};
    }
    return ReportLine::at(s, ReportStyle{11, false});
}

// The balance after a stored-value payment, to four decimals as the receipt states it.
double receiptBalance(double value) {
    return roundToPlaces(value, 4);
}

} // namespace

// Breaks a name into lines of at most `bytes` GBK bytes, joined by carriage returns. A character
// that would overflow starts a new line, but only if the current line is non-empty. So one
// character wider than the limit still gets a line of its own. With bytes 4, "ab中文" becomes "ab中"
// (4 bytes), then "文".
QString wrapGbkName(const QString& name, int bytes) {
    QStringList lines;
    QString line;
    int used = 0;
    for (const char32_t c : name.toUcs4()) {
        const int width = gbkBytes(c);
        if (used + width > bytes && !line.isEmpty()) {
            lines << line;
            line.clear();
            used = 0;
        }
        line += QString::fromUcs4(&c, 1);
        used += width;
    }
    // An empty name still yields one empty line rather than none.
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\r'));
}

QString receiptAmount(double value) {
    QString text = twoDecimals(value);
    const bool negative = text.startsWith('-');
    if (negative) text.remove(0, 1);
    // Pads the integer part to two digits after the sign is removed: if twoDecimals gives "5.00",
    // the result is "05.00"; -3.5 becomes "-03.50"; and 123.40 is left as is.
    if (text.indexOf('.') < 2) text.prepend(QString(2 - text.indexOf('.'), QLatin1Char('0')));
    return negative ? "-" + text : text;
}

ReportDocument consumptionReceipt(const Session& session, const Row& summary, const QList<Row>& lines,
                                  const QDateTime& printed) {
    // Only an fkfs of exactly 储值卡 selects the stored-value layout.
    const bool storedValue = summary.value("fkfs").toString() == QStringLiteral("储值卡");
    const double paid = summary.value("ssje").toDouble();
    // The subtotal is summed here from the lines' hjje and is printed apart from ssje, the amount
    // received, so the two may differ.
    double total = 0;
    for (const Row& line : lines)
        total += line.value("hjje").toDouble();

    ReportDocument doc;
    doc.name = tr("消费凭证表");
    doc.pageSize = QPageSize(QPageSize::B5);
    doc.orientation = QPageLayout::Portrait;
    // At least one copy is printed, even when the session's receiptCopies is zero or negative.
    doc.copies = qMax(1, session.receiptCopies);
    if (!storedValue) doc.leftMarginMm = session.receiptLeftMargin;
    doc.pageHeader << ReportLine::text(session.shopName, ReportAlign::Center, ReportStyle{16, true});
    doc.pageHeader << ReportLine::text(tr("消费凭证表"), ReportAlign::Center, ReportStyle{13, true});
    doc.pageHeader << ReportLine::text(tr("NO:") + summary.value("pzhm").toString(), ReportAlign::Right);

    if (storedValue) {
        // xye is rounded once, and the same value feeds both the figure and the capital-amount
        // line, so the two agree.
        const double after = receiptBalance(summary.value("xye").toDouble());
        doc.title << pair(tr(" 卡号"), summary.value("fykh").toString(), tr("日期"),
                          dbDate(summary.value("drq")).toString("yy-MM-dd"));
        doc.title << pair(tr("姓名"), summary.value("fyxm").toString(), tr("金额"), twoDecimals(paid));
        doc.title << pair(tr("现余额"), shortestText(after), tr("原余额"),
                          shortestText(summary.value("yye").toDouble()));
        doc.title << ReportLine::at({{tr("余额"), 0, kLabelMm},
                                     {tr("人民币"), kLabelMm, kLabelMm},
                                     {tr("(大写)"), 2 * kLabelMm, kLabelMm},
                                     {capitalAmount(after), 3 * kLabelMm, 0}},
                                    ReportStyle{11, false});
        doc.title << ReportLine::rule();
    } else {
        doc.rollOnly << ReportLine::fields(
            {tr("卡号:") + summary.value("fykh").toString(), tr("姓名:") + summary.value("fyxm").toString()});
    }

    doc.columns = {{tr("名称"), 0, ReportAlign::Left, 2},
                   {tr("单价"), 0, ReportAlign::Right, 1},
                   {tr("数量"), 0, ReportAlign::Right, 1},
                   {tr("金额"), 0, ReportAlign::Right, 1}};
    doc.rulesAroundHeads = true;
    // Rows keep the order of lines, which the Services overload reads sorted by iid.
    for (const Row& line : lines)
        doc.addRow({wrapGbkName(line.value("spmc").toString()), twoDecimals(line.value("zhdj").toDouble()),
                    shortestText(line.value("sl").toDouble()), receiptAmount(line.value("hjje").toDouble())});

    doc.summary << ReportLine::rule();
    const QString operatorLine = tr("记帐:") + summary.value("czy").toString();
    if (storedValue) {
        doc.summary << ReportLine::fields(
            {tr("金额小计:") + twoDecimals(total), tr("收款金额:") + twoDecimals(paid)}, kTotal);
        doc.summary << ReportLine::text(operatorLine);
    } else {
        // Only the non-stored-value layout prints the time passed in as printed.
        doc.summary << ReportLine::fields({operatorLine, tr("金额小计:") + twoDecimals(total)}, kTotal);
        doc.summary << ReportLine::fields(
            {tr("收款金额:") + twoDecimals(paid), printed.toString("yyyy-MM-dd HH:mm:ss")});
    }
    doc.summary << ReportLine::text(session.shopPhone);
    doc.summary << ReportLine::text(session.shopAddress);
    doc.summary << ReportLine::text(session.shopExtra);
    return doc;
}

Outcome<ReportDocument> consumptionReceipt(Services& services, const QString& pzhm) {
    using R = Outcome<ReportDocument>;
    try {
        const auto summary = services.db.row("select * from fy_xhhzb where pzhm= :pzhm ", {{":pzhm", pzhm}});
        // A voucher with a summary but no lines still gives a receipt, just with no item rows.
        if (!summary) return R::refuse(tr("没有您需要查询的数据！"));
        const QList<Row> lines =
            services.db.rows("select * from fy_xhmxb where pzhm= :pzhm order by iid ", {{":pzhm", pzhm}});
        return consumptionReceipt(services.session, *summary, lines, services.clock.now());
    } catch (const DbError& e) {
        // A DbError becomes a refusal captioned 错误; no partial document is returned.
        return R::refuse(e.message(), {}, tr("错误"));
    }
}
