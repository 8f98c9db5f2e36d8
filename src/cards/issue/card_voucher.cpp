/*
 * Builds the card issue voucher as a report document. voucherLine places label-value pairs in
 * fixed millimetre columns, and cardVoucher stacks those lines between the shop heading and footer
 * that the voucher helpers provide.
 */
#include "cards/issue/card_voucher.h"

#include <QCoreApplication>
#include <QDate>

#include "core/date_text.h"
#include "core/money.h"
#include "core/session.h"
#include "payment/voucher.h"
#include "platform/texts.h"

namespace {

constexpr double kValueColumnMm = 28;

ReportLine labelled(const QString& label, const QString& value, const QString& label2 = {},
                    const QString& value2 = {}) {
    return voucherLine(kValueColumnMm, label, value, label2, value2);
}

} // namespace

// Example with valueColumnMm 28: the label sits at 0–28 mm and the value at 28–90 mm. The second
// label sits at 90–118 mm and the second value from 118 mm with width 0. The second pair is left
// out when label2 is empty, even if value2 holds text.
ReportLine voucherLine(double valueColumnMm, const QString& label, const QString& value,
                       const QString& label2, const QString& value2) {
    constexpr double kRightHalfMm = 90;
    QList<ReportSegment> s{{label, 0, valueColumnMm}, {value, valueColumnMm, kRightHalfMm - valueColumnMm}};
    if (!label2.isEmpty()) {
        s << ReportSegment{label2, kRightHalfMm, valueColumnMm};
        s << ReportSegment{value2, kRightHalfMm + valueColumnMm, 0};
    }
    return ReportLine::at(s, ReportStyle{11, false});
}

ReportDocument cardVoucher(const Session& session, const CardVoucherData& d) {
    ReportDocument doc = voucherDocument(session, tr("办卡凭证表"), VoucherHeading::ShopOnce);
    doc.title << ReportLine::space(4);

    // A date that parses prints as yyyy-MM-dd; otherwise the trimmed text is printed as typed.
    const QDate joined = parseTypedDate(d.joined);
    const QString date = joined.isValid() ? joined.toString("yyyy-MM-dd") : d.joined.trimmed();
    doc.addLine(labelled(tr("卡号"), d.fykh, tr("姓名"), d.fyxm));
    doc.addLine(labelled(tr("日期:"), date, tr("经办人:"), session.operatorCode));
    doc.addLine(ReportLine::rule());
    doc.addLine(labelled(tr("充值金额:"), twoDecimals(d.deposit)));
    doc.addLine(labelled(tr("(大写)"), capitalAmount(d.deposit)));
    doc.addLine(labelled(tr("余额:"), twoDecimals(d.spendable)));
    doc.addLine(labelled(tr("(大写)"), capitalAmount(d.spendable)));
    // With no count items, a blank of one line's height takes the place of the charge line, so
    // everything below sits at the same height either way.
    if (moneyIsZero(d.countAmount))
        doc.addLine(ReportLine::space(reportLineHeightMm(ReportStyle{11, false})));
    else
        doc.addLine(labelled(tr("计次收费："), twoDecimals(d.countAmount)));
    doc.addLine(ReportLine::rule());
    doc.addLine(labelled(tr("签名"), QString()));
    doc.addLine(ReportLine::space(12));

    addShopFooter(doc, session);
    return doc;
}
