/*
 * Builds a printed voucher as a B5 portrait ReportDocument at the session's receipt left margin,
 * headed with the shop's name. addShopFooter appends the shop's phone, address and extra line to
 * the document's summary.
 */
#include "payment/voucher.h"

#include "core/session.h"

ReportDocument voucherDocument(const Session& session, const QString& name, VoucherHeading heading) {
    ReportDocument doc;
    doc.name = name;
    doc.pageSize = QPageSize(QPageSize::B5);
    doc.orientation = QPageLayout::Portrait;
    doc.leftMarginMm = session.receiptLeftMargin;
    const ReportLine shop = ReportLine::text(session.shopName, ReportAlign::Center, ReportStyle{16, true});
    // ShopOnce puts the shop line into the title only; otherwise the shop line and the voucher's
    // name go into the page header.
    if (heading == VoucherHeading::ShopOnce) {
        doc.title << shop;
    } else {
        doc.pageHeader << shop;
        doc.pageHeader << ReportLine::text(name, ReportAlign::Center, ReportStyle{13, true});
    }
    return doc;
}

void addShopFooter(ReportDocument& doc, const Session& session) {
    doc.summary << ReportLine::text(session.shopPhone);
    doc.summary << ReportLine::text(session.shopAddress);
    doc.summary << ReportLine::text(session.shopExtra);
}
