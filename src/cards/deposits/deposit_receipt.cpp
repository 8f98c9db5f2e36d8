/*
 * Builds the "充值凭证表" receipt for a recharge or a count-item renewal from `DepositReceiptData`.
 * `depositReceipt` lays the figures out. `committedDepositReceipt` reads one deposit record from
 * fy_czb by its serial, maps its columns into the data and builds the same document. Both paths
 * therefore print identically.
 */
#include "cards/deposits/deposit_receipt.h"

#include <QCoreApplication>

#include "cards/issue/card_voucher.h"
#include "core/money.h"
#include "core/session.h"
#include "payment/voucher.h"
#include "platform/database.h"
#include "platform/texts.h"

namespace {

// The width of the value column. The amount-in-capitals line also uses it to place its three
// cells.
constexpr double kReceiptValueColumnMm = 24;

ReportLine receiptLine(const QString& label, const QString& value, const QString& label2 = {},
                       const QString& value2 = {}) {
    return voucherLine(kReceiptValueColumnMm, label, value, label2, value2);
}

} // namespace

ReportDocument depositReceipt(const Session& session, const DepositReceiptData& d) {
    const ReportStyle body{11, false};
    ReportDocument doc = voucherDocument(session, tr("充值凭证表"), VoucherHeading::ShopAndNameEachPage);
    doc.pageHeader << ReportLine::text(tr("NO!") + d.serial, ReportAlign::Right);

    doc.addLine(receiptLine(tr("卡号"), d.fykh, tr("日期"), d.date.toString("yyyy-MM-dd")));
    doc.addLine(receiptLine(tr("姓名"), d.fyxm));
    doc.addLine(ReportLine::rule());
    doc.addLine(receiptLine(d.amountLabel, twoDecimals(d.amount), tr("原余额"), twoDecimals(d.before)));
    doc.addLine(receiptLine(tr("余额"), twoDecimals(d.after)));
    // The cells sit at fixed offsets: "人民币" spans 0–24 mm, "(大写)" spans 24–48 mm, and the amount
    // in capitals runs from 48 mm to the line's end.
    doc.addLine(ReportLine::at({{tr("人民币"), 0, kReceiptValueColumnMm},
                                {tr("(大写)"), kReceiptValueColumnMm, kReceiptValueColumnMm},
                                {capitalAmount(d.after), 2 * kReceiptValueColumnMm, 0}},
                               body));
    // The count lines appear only when uses were bought and their number is nonzero. Otherwise a
    // space two body lines high keeps the receipt the same length.
    if (d.usesBought && *d.usesBought != 0) {
        doc.addLine(
            ReportLine::text(tr("本次充可用次数：") + shortestText(*d.usesBought), ReportAlign::Left, body));
        doc.addLine(
            ReportLine::text(tr("现总可用次数：") + shortestText(d.usesAfter), ReportAlign::Left, body));
    } else {
        doc.addLine(ReportLine::space(2 * reportLineHeightMm(body)));
    }
    doc.addLine(ReportLine::rule());
    // The signature line is left blank for the holder; the current operator's code is printed as
    // "记帐".
    doc.addLine(receiptLine(tr("持卡人签名:"), QString(), tr("记帐:"), session.operatorCode));
    doc.addLine(ReportLine::space(10));

    addShopFooter(doc, session);
    return doc;
}

Outcome<ReportDocument> committedDepositReceipt(Services& services, const QString& jylsh,
                                                const QString& amountLabel, std::optional<double> usesBought,
                                                double usesAfter) {
    try {
        const auto row = services.db.row("select jylsh,fykh,fyxm,jfrq,ckje,kxhje,yye,xye,ckbz from fy_czb "
                                         "where jylsh= :jylsh ",
                                         {{":jylsh", jylsh}});
        // A serial with no record is a refusal, not an exception.
        if (!row) return Outcome<ReportDocument>::refuse(tr("没有找到交易流水号为%1的充值记录！").arg(jylsh));
        const Row& r = *row;
        DepositReceiptData d;
        d.serial = r.value("jylsh").toString();
        d.fykh = r.value("fykh").toString();
        d.fyxm = r.value("fyxm").toString();
        d.date = dbDate(r.value("jfrq"));
        d.amountLabel = amountLabel;
        // A recharge shows what it credited; a renewal, which credits nothing, what was paid.
        const bool renewal = r.value("ckbz").toString() == QStringLiteral("计次充值");
        // For example, a renewal that paid 200 shows ckje 200. A recharge that paid 200 but
        // credited 240 shows kxhje 240.
        d.amount = renewal ? r.value("ckje").toDouble() : r.value("kxhje").toDouble();
        d.before = r.value("yye").toDouble();
        d.after = r.value("xye").toDouble();
        d.usesBought = usesBought;
        d.usesAfter = usesAfter;
        return depositReceipt(services.session, d);
    } catch (const DbError& e) {
        // Database errors surface as a refusal carrying the driver's message.
        return Outcome<ReportDocument>::refuse(e.message());
    }
}
