/*
 * Tests layoutReport, which places the bands of a ReportDocument on pages in millimetres, and the
 * outputs built on that layout. The bands are page header, title, column heads, detail rows,
 * summary and page footer. The outputs are PDF export, page images, the printer path and the
 * preview shown when no printer is set up. Layouts are examined through their page texts, item
 * rectangles and rule counts. Most tests vary listReport. The expected numbers rest on the
 * defaults these tests show: A4 portrait paper and a 10 mm margin on each side, so 190 mm of
 * printable width.
 */
#include "platform/report.h"
#include "platform/report_output.h"

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The footer text is this prefix followed by the page number, counted from 1.
const QString kPageNo = QStringLiteral("当前页数：");

// A statistics-style report: shop name on every page, title on the first, four columns,
// a totals summary and the page number in the footer.
ReportDocument listReport(int rows, QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    ReportDocument doc;
    doc.name = QStringLiteral("库存统计报表");
    doc.orientation = orientation;
    doc.pageHeader << ReportLine::text(QStringLiteral("沐岚美容店"), ReportAlign::Center);
    doc.title << ReportLine::text(QStringLiteral("库存统计报表"), ReportAlign::Center, {16, true});
    // Two columns stretch (width 0), and two are fixed at 15 and 25 mm; the stretching ones share
    // what the fixed ones leave.
    doc.columns = {{QStringLiteral("商品名称"), 0, ReportAlign::Left},
                   {QStringLiteral("单位"), 15, ReportAlign::Center},
                   {QStringLiteral("进货数量"), 25, ReportAlign::Right},
                   {QStringLiteral("库存金额"), 0, ReportAlign::Right}};
    doc.rulesAroundHeads = true;
    doc.ruleBelowEachDetail = true;
    for (int i = 1; i <= rows; ++i)
        doc.addRow({QStringLiteral("商品%1").arg(i), QStringLiteral("瓶"), QString::number(i),
                    QStringLiteral("%1.00").arg(i * 10)});
    // The empty cell under the unit column draws no text, which is why it is missing from the
    // expected page texts.
    doc.summary << ReportLine::cells(
        {QStringLiteral("合计栏："), {}, QString::number(rows), QStringLiteral("9999.00")});
    doc.pageFooter << ReportLine::pageNumber(kPageNo);
    return doc;
}

// Texts of every page, in page order.
QStringList allTexts(const ReportLayout& l) {
    QStringList out;
    for (int p = 0; p < l.pageCount(); ++p)
        out << l.pageTexts(p);
    return out;
}

// Counts the detail rows on a page: each row's name starts with 商品, and the head 商品名称 is left out.
int rowsOnPage(const ReportLayout& l, int page) {
    int n = 0;
    for (const auto& t : l.pageTexts(page))
        n += t.startsWith(QStringLiteral("商品")) && t != QStringLiteral("商品名称");
    return n;
}

// Where the body of a page ends: the lowest bottom edge of any text except the page number. Rules
// are not counted.
double detailBottom(const ReportLayout& l, int page) {
    double bottom = 0;
    for (const auto& item : l.pages.at(page).items)
        if (item.kind == ReportItem::Kind::Text && !item.text.startsWith(kPageNo))
            bottom = std::max(bottom, item.rectMm.bottom());
    return bottom;
}

} // namespace

TEST(ReportLayout, SmallReportFitsOnePageInBandOrder) {
    const ReportLayout l = layoutReport(listReport(2));
    ASSERT_EQ(l.pageCount(), 1);
    EXPECT_EQ(l.pageTexts(0), (QStringList{"沐岚美容店", "库存统计报表", "商品名称", "单位", "进货数量",
                                           "库存金额", "商品1", "瓶", "1", "10.00", "商品2", "瓶", "2",
                                           "20.00", "合计栏：", "2", "9999.00", "当前页数：1"}));
    // Two rules around the heads and one below each of the two rows.
    EXPECT_EQ(l.ruleCount(0), 4);
    const ReportItem* footer = l.find(0, "当前页数：1");
    ASSERT_NE(footer, nullptr);
    // The footer sits on the bottom margin, 10 mm above the paper edge.
    EXPECT_NEAR(footer->rectMm.bottom(), l.paperMm.height() - 10, 1e-6);
    // The footer stays clear of the rows and the summary.
    EXPECT_GT(footer->rectMm.top(), detailBottom(l, 0));
}

TEST(ReportLayout, RowsFlowAcrossPagesWithHeadsAndPageNumbers) {
    const ReportLayout l = layoutReport(listReport(120));
    ASSERT_GE(l.pageCount(), 3);
    int seen = 0;
    for (int p = 0; p < l.pageCount(); ++p) {
        const QStringList texts = l.pageTexts(p);
        // The page header repeats on every page, and the title appears only on the first.
        EXPECT_EQ(texts.first(), "沐岚美容店") << p;
        EXPECT_EQ(texts.contains("库存统计报表"), p == 0) << p;
        for (const char* head : {"商品名称", "单位", "进货数量", "库存金额"})
            EXPECT_EQ(texts.count(head), 1) << p << head;
        EXPECT_EQ(texts.last(), kPageNo + QString::number(p + 1));
        // The summary appears only on the last page.
        EXPECT_EQ(texts.contains("合计栏："), p == l.pageCount() - 1) << p;
        // The body ends above the page number on every page; the 1e-6 allows for rounding.
        EXPECT_LT(detailBottom(l, p), l.find(p, texts.last())->rectMm.top() + 1e-6) << p;
        seen += rowsOnPage(l, p);
    }
    // No row is lost or repeated across the breaks.
    EXPECT_EQ(seen, 120);
    // Rows keep their order across page breaks: page two starts where page one stopped.
    EXPECT_TRUE(l.pageTexts(1).contains(QStringLiteral("商品%1").arg(rowsOnPage(l, 0) + 1)));
    EXPECT_TRUE(l.pageTexts(1).contains("当前页数：2"));
    // Page numbers start at 1.
    EXPECT_FALSE(allTexts(l).contains("当前页数：0"));
}

// The summary stays in one piece: when it no longer fits below the last row it opens a new page
// that repeats the page header and the heads.
TEST(ReportLayout, SummaryGoesToTheLastPageAndIsNotSplit) {
    // Rows that fit on a full first page, measured on a report long enough to fill it.
    const int perPage = rowsOnPage(layoutReport(listReport(200)), 0);
    ASSERT_GT(perPage, 10);
    struct Case {
        int rows;
        int pages;
        int summaryPage;
    };
    // Three rows with their rules give more room than the three summary lines take; one row does
    // not, though it leaves room for the first summary line.
    for (const Case& c :
         {Case{perPage - 3, 1, 0}, Case{perPage - 1, 2, 1}, Case{perPage, 2, 1}, Case{perPage + 1, 2, 1}}) {
        // With perPage - 3 rows everything fits on one page. With perPage - 1 rows the summary
        // moves to page two. With perPage or perPage + 1 rows the rows already reach page two, and
        // the summary follows them there.
        ReportDocument doc = listReport(c.rows);
        // Two more lines make the summary three lines tall.
        doc.summary << ReportLine::text("第二行") << ReportLine::text("第三行");
        const ReportLayout l = layoutReport(doc);
        EXPECT_EQ(l.pageCount(), c.pages) << c.rows;
        const QStringList last = l.pageTexts(c.summaryPage);
        EXPECT_TRUE(last.contains("合计栏：") && last.contains("第二行") && last.contains("第三行"))
            << c.rows;
        // The page that holds the summary repeats the column heads, even when no row is on it.
        EXPECT_TRUE(last.contains("商品名称")) << c.rows;
        for (int p = 0; p < c.summaryPage; ++p)
            EXPECT_FALSE(l.pageTexts(p).contains("合计栏：")) << c.rows;
    }
}

// The shop's print-margin setting is the left margin itself: 20 mm starts the print 10 mm to the
// right of the default 10 mm margin, 10 mm leaves it where it was.
TEST(ReportLayout, LeftMarginSettingIsTheMarginItself) {
    const ReportLayout base = layoutReport(listReport(3));
    // With no setting the left margin is the default 10 mm.
    ASSERT_NEAR(base.printableMm.left(), 10, 1e-9);
    for (double offset : {2.0, 10.0}) {
        ReportDocument doc = listReport(3);
        // The setting is measured from the paper edge, so 10 + offset moves the print right by
        // offset.
        doc.leftMarginMm = 10 + offset;
        const ReportLayout shifted = layoutReport(doc);
        EXPECT_NEAR(shifted.printableMm.left(), base.printableMm.left() + offset, 1e-9);
        // The right edge stays, so the printable area narrows by offset.
        EXPECT_NEAR(shifted.printableMm.right(), base.printableMm.right(), 1e-9);
        for (const char* text : {"沐岚美容店", "商品名称", "商品1", "合计栏："}) {
            ASSERT_NE(shifted.find(0, text), nullptr) << text;
            EXPECT_NEAR(shifted.find(0, text)->rectMm.left(), base.find(0, text)->rectMm.left() + offset,
                        1e-9)
                << text;
        }
        // A fixed-width column keeps its width; the stretching ones give up the room.
        EXPECT_NEAR(shifted.find(0, "单位")->rectMm.width(), 15, 1e-9);
        // The two stretching columns each give up half of the lost width.
        EXPECT_NEAR(shifted.find(0, "商品名称")->rectMm.width(),
                    base.find(0, "商品名称")->rectMm.width() - offset / 2, 1e-9);
    }
    ReportDocument same = listReport(3);
    same.leftMarginMm = 10;
    EXPECT_NEAR(layoutReport(same).printableMm.left(), 10, 1e-9);
    ReportDocument none = listReport(3);
    none.leftMarginMm = 0;
    // A zero margin prints from the paper edge.
    EXPECT_NEAR(layoutReport(none).printableMm.left(), 0, 1e-9);
    ReportDocument negative = listReport(3);
    negative.leftMarginMm = -5;
    // A negative margin is treated as zero.
    EXPECT_NEAR(layoutReport(negative).printableMm.left(), 0, 1e-9);
}

TEST(ReportLayout, OrientationAndPaperSetTheWidths) {
    struct Case {
        QPageSize size;
        QPageLayout::Orientation orientation;
        double width;
        double height;
    };
    for (const Case& c : {Case{QPageSize(QPageSize::A4), QPageLayout::Portrait, 210, 297},
                          Case{QPageSize(QPageSize::A4), QPageLayout::Landscape, 297, 210},
                          Case{QPageSize(QPageSize::B5), QPageLayout::Portrait, 176, 250},
                          Case{ReportDocument::paper(80, 200), QPageLayout::Portrait, 80, 200}}) {
        ReportDocument doc = listReport(100, c.orientation);
        doc.pageSize = c.size;
        const ReportLayout l = layoutReport(doc);
        EXPECT_NEAR(l.paperMm.width(), c.width, 0.5);
        EXPECT_NEAR(l.paperMm.height(), c.height, 0.5);
        // The printable width is the paper width less the two 10 mm margins.
        EXPECT_NEAR(l.printableMm.width(), c.width - 20, 0.5);
        // The two stretching columns share what the fixed 15 + 25 mm leave.
        EXPECT_NEAR(l.find(0, "库存金额")->rectMm.width(), (c.width - 20 - 40) / 2, 0.5);
        EXPECT_NEAR(l.find(0, "库存金额")->rectMm.right(), l.printableMm.right(), 1e-6);
    }
    const ReportLayout portrait = layoutReport(listReport(100));
    const ReportLayout landscape = layoutReport(listReport(100, QPageLayout::Landscape));
    // A4 landscape is only 210 mm tall, so fewer rows fit on a page, and more pages are needed.
    EXPECT_LT(rowsOnPage(landscape, 0), rowsOnPage(portrait, 0));
    EXPECT_GT(landscape.pageCount(), portrait.pageCount());
}

TEST(ReportLayout, CellsFollowTheColumns) {
    ReportDocument doc;
    doc.columns = {{"名称", 40, ReportAlign::Left}, {"单价", 20, ReportAlign::Right}};
    // A cell beyond the last column is dropped.
    doc.addRow({"面部护理", "88.00", "多余"});
    // A row with fewer cells than columns still lays out.
    doc.addRow({"只有名称"});
    doc.addRow({"精油\r推拿", "120.00"});
    doc.addRow({"之后", "1.00"});
    const ReportLayout l = layoutReport(doc);
    const QStringList texts = l.pageTexts(0);
    EXPECT_FALSE(texts.contains("多余"));
    EXPECT_TRUE(texts.contains("只有名称"));
    const ReportItem* price = l.find(0, "88.00");
    ASSERT_NE(price, nullptr);
    // The price starts after the 10 mm margin and the 40 mm name column.
    EXPECT_NEAR(price->rectMm.left(), 10 + 40, 1e-9);
    EXPECT_EQ(price->align, ReportAlign::Right);
    // A name broken with a carriage return prints on two lines and pushes the next row down.
    const ReportItem* twoLines = l.find(0, "精油\n推拿");
    ASSERT_NE(twoLines, nullptr);
    const double line = reportLineHeightMm(ReportStyle{});
    EXPECT_NEAR(twoLines->rectMm.height(), 2 * line, 1e-9);
    EXPECT_NEAR(l.find(0, "之后")->rectMm.top(), twoLines->rectMm.top() + 2 * line, 1e-9);
}

TEST(ReportLayout, StretchingColumnsShareByWeight) {
    ReportDocument doc;
    doc.columns = {{"名称", 0, ReportAlign::Left, 2}, {"数量", 30}, {"金额", 0, ReportAlign::Right, 1}};
    doc.addRow({"a", "b", "c"});
    const ReportLayout l = layoutReport(doc);
    // 190 - 30 = 160 mm is split 2:1, so the name column gets about 106.7 mm and the amount column
    // about 53.3 mm.
    EXPECT_NEAR(l.find(0, "名称")->rectMm.width(), (190 - 30) * 2 / 3.0, 1e-9);
    EXPECT_NEAR(l.find(0, "金额")->rectMm.width(), (190 - 30) / 3.0, 1e-9);
    // The last stretching column ends exactly on the printable right edge.
    EXPECT_NEAR(l.find(0, "c")->rectMm.right(), l.printableMm.right(), 1e-9);
}

// Vouchers are label-value lines without columns.
TEST(ReportLayout, VoucherLines) {
    ReportDocument doc;
    doc.pageSize = QPageSize(QPageSize::B5);
    // The left margin here is 12 mm, so all positions below are taken from the printable area, not
    // from 10.
    doc.leftMarginMm = 12;
    doc.title << ReportLine::text("沐岚美容店", ReportAlign::Center, {14, true});
    // fields splits the width into equal parts; space inserts a 15 mm gap; at places 签名 100 mm
    // from the printable left edge in a 30 mm box.
    doc.detail << ReportLine::fields({"卡号：8001", "日期：2024-03-05"}) << ReportLine::space(15)
               << ReportLine::at({{"签名", 100, 30, ReportAlign::Left}}) << ReportLine::text("记帐:admin");
    const ReportLayout l = layoutReport(doc);
    ASSERT_EQ(l.pageCount(), 1);
    EXPECT_EQ(l.pageTexts(0),
              (QStringList{"沐岚美容店", "卡号：8001", "日期：2024-03-05", "签名", "记帐:admin"}));
    const QRectF area = l.printableMm;
    EXPECT_NEAR(l.find(0, "卡号：8001")->rectMm.left(), area.left(), 1e-9);
    EXPECT_NEAR(l.find(0, "日期：2024-03-05")->rectMm.left(), area.left() + area.width() / 2, 1e-9);
    EXPECT_NEAR(l.find(0, "签名")->rectMm.left(), area.left() + 100, 1e-9);
    EXPECT_NEAR(l.find(0, "签名")->rectMm.top() - l.find(0, "卡号：8001")->rectMm.bottom(), 15, 1e-9);
    EXPECT_EQ(l.find(0, "沐岚美容店")->align, ReportAlign::Center);
}

TEST(ReportLayout, DegenerateDocumentsStillLayOut) {
    ReportDocument empty;
    empty.pageFooter << ReportLine::pageNumber(kPageNo);
    // A document with nothing but a footer still gives one page numbered 1.
    EXPECT_EQ(layoutReport(empty).pageTexts(0), QStringList{"当前页数：1"});

    // A line taller than a page is placed on a page of its own instead of paging forever.
    ReportDocument tall = listReport(0);
    // One row 200 lines tall, taller than any page.
    tall.addRow({QStringList(200, "行").join('\n')});
    tall.addRow({"之后"});
    const ReportLayout l = layoutReport(tall);
    // The tall row takes the first page, and the next row starts the second.
    EXPECT_EQ(l.pageCount(), 2);
    EXPECT_TRUE(l.pageTexts(1).contains("之后"));
}

TEST(ReportOutput, PdfHoldsEveryPage) {
    QTemporaryDir dir;
    const ReportDocument doc = listReport(120);
    const int pages = layoutReport(doc).pageCount();
    const QString path = dir.filePath("报表.pdf");
    QString error;
    ASSERT_TRUE(exportReportPdf(doc, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
    // The PDF page tree holds a /Count entry equal to the layout's page count.
    EXPECT_TRUE(bytes.contains("/Count " + QByteArray::number(pages))) << pages;

    EXPECT_FALSE(exportReportPdf(doc, "/nonexistent-folder/x.pdf", &error));
    // A failed export names the unwritable path in its error.
    EXPECT_TRUE(error.contains("nonexistent-folder")) << error.toStdString();
}

TEST(ReportOutput, ImageShowsTheTextWhereTheLayoutPutIt) {
    ReportDocument doc = listReport(30);
    doc.leftMarginMm = 20;
    // Renders page 0 at 100 dots per inch.
    const QImage image = renderReportPage(doc, 0, 100);
    ASSERT_FALSE(image.isNull());
    const double dotsPerMm = 100 / 25.4;
    // An A4 page 210 mm wide is about 827 dots at this resolution.
    EXPECT_NEAR(image.width(), 210 * dotsPerMm, 1);
    // Counts dark pixels (gray below 128) inside a rectangle given in millimetres, clipped to the
    // image.
    auto inkIn = [&](const QRectF& mm) {
        int ink = 0;
        const QRect r = QRectF(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm,
                               mm.height() * dotsPerMm)
                            .toRect() &
                        image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    const ReportLayout l = layoutReport(doc);
    EXPECT_GT(inkIn(l.find(0, "商品名称")->rectMm), 20);
    EXPECT_GT(inkIn(l.find(0, "当前页数：1")->rectMm), 20);
    // Nothing is painted in the left margin widened by the offset.
    EXPECT_EQ(inkIn(QRectF(0, 0, 19.5, 297)), 0);
}

namespace {

// Replaces the printer lookup, the preview display and direct printing, so tests can choose
// whether a printer exists and can record what the preview held.
class FakeRenderer : public DialogReportRenderer {
  public:
    bool printer = false;
    int previews = 0;
    int previewPages = 0;

  protected:
    bool hasDefaultPrinter() const override { return printer; }
    // Shows the dialog, asks the preview widget to render, records its page count and closes it
    // again, so no modal loop blocks the test.
    void showPreview(QPrintPreviewDialog& dialog) override {
        ++previews;
        dialog.show();
        auto* widget = dialog.findChild<QPrintPreviewWidget*>();
        if (widget) {
            // The widget counts pages only after it has rendered them.
            widget->updatePreview();
            previewPages = widget->pageCount();
        }
        dialog.close();
    }
    bool printDirect(const ReportDocument&) override { return true; }
};

} // namespace

TEST(ReportOutput, PrintWithoutAPrinterShowsThePreview) {
    const ReportDocument doc = listReport(120);
    FakeRenderer noPrinter;
    // Without a default printer, print falls back to the preview, which holds every laid-out page.
    noPrinter.print(doc);
    EXPECT_EQ(noPrinter.previews, 1);
    EXPECT_EQ(noPrinter.previewPages, layoutReport(doc).pageCount());

    FakeRenderer withPrinter;
    withPrinter.printer = true;
    withPrinter.print(doc);
    // With a printer the document goes straight to it, and no preview is shown.
    EXPECT_EQ(withPrinter.previews, 0);
}

TEST(ReportOutput, PrinterGetsPaperCopiesAndPages) {
    QTemporaryDir dir;
    ReportDocument doc = listReport(120, QPageLayout::Landscape);
    doc.pageSize = QPageSize(QPageSize::B5);
    doc.copies = 2;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    // setUpPrinter carries the document's orientation, paper size and copy count over to the
    // printer.
    DialogReportRenderer::setUpPrinter(printer, doc);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::B5);
    EXPECT_EQ(printer.copyCount(), 2);
    ASSERT_TRUE(DialogReportRenderer::printOn(printer, doc));
    QFile f(dir.filePath("printed.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The printed PDF holds a /Count entry equal to the layout's page count.
    EXPECT_TRUE(bytes.contains("/Count " + QByteArray::number(layoutReport(doc).pageCount())));
}

TEST(ReportRenderer, RecordingRendererKeepsWhatWasShown) {
    RecordingReportRenderer r;
    // Shown documents are kept in call order, so index 1 below is the 120-row preview.
    r.preview(listReport(1));
    r.preview(listReport(120));
    r.print(listReport(2));
    // Previews and prints are counted separately within the one record.
    EXPECT_EQ(r.count(RecordingReportRenderer::Mode::Preview), 2);
    EXPECT_EQ(r.count(RecordingReportRenderer::Mode::Print), 1);
    EXPECT_TRUE(r.texts(1).contains("商品120"));
    EXPECT_TRUE(r.texts(1).contains("当前页数：2"));
    // The recorded layout is the same as laying the document out directly.
    EXPECT_EQ(r.layout(1).pageCount(), layoutReport(listReport(120)).pageCount());
}
