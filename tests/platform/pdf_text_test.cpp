#include "cards/issue/card_voucher.h"
#include "core/session.h"
#include "platform/report.h"
#include "platform/report_output.h"

#include <QFontDatabase>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Saved PDFs are searched and copied from: what a reader extracts must be the text that was drawn.
// Fonts that share one glyph between an ideograph and its Kangxi radical (日 and ⽇, 金 and ⾦) make
// readers give back the radical, so "金额" and a member named 黄 are not found.

namespace {

const QString kCharacters = QStringLiteral("日金大手页黄马高方角");

// Readers give spaces back as they see fit (the ideographic space as an ordinary one, the gap
// between two cells as several); the characters are what counts.
QString withoutSpaces(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace()) out += c;
    return out;
}

// The text of the PDF as poppler reads it, or a null string when pdftotext failed.
QString extracted(const QString& pdftotext, const QString& pdf) {
    QProcess p;
    p.start(pdftotext, {"-enc", "UTF-8", "-layout", pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Characters from the radical blocks (U+2E80–U+2FDF) that stand where an ideograph was drawn.
QString radicals(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) out += c;
    return out;
}

ReportDocument voucher() {
    Session session;
    session.shopName = QStringLiteral("高方美容");
    session.shopPhone = QStringLiteral("手机：13800000001");
    session.shopAddress = QStringLiteral("黄河路8号");
    CardVoucherData d;
    d.fykh = "8001";
    d.fyxm = QStringLiteral("黄马");
    d.joined = "2024-03-05";
    d.deposit = 1234.5;
    d.spendable = 1480.6;
    return cardVoucher(session, d);
}

ReportDocument memberReport() {
    ReportDocument doc;
    doc.name = QStringLiteral("会员信息报表");
    doc.title << ReportLine::text(QStringLiteral("会员信息报表"), ReportAlign::Center, {16, true});
    doc.columns = {{QStringLiteral("会员卡号"), 25},
                   {QStringLiteral("会员姓名"), 0},
                   {QStringLiteral("手机号码"), 0},
                   {QStringLiteral("储值金额"), 30, ReportAlign::Right}};
    doc.rulesAroundHeads = true;
    doc.addRow({"8001", QStringLiteral("黄丽"), "13800000001", "1000.00"});
    doc.addRow({"8002", QStringLiteral("马敏"), "13800000002", "500.00"});
    doc.addRow({"8003", QStringLiteral("高翔"), "13800000003", "2000.00"});
    doc.addRow({"8004", QStringLiteral("方圆"), "13800000004", "0.50"});
    doc.summary << ReportLine::text(QStringLiteral("大写：伍角整　日期：2024-03-05"));
    doc.pageFooter << ReportLine::pageNumber(QStringLiteral("当前页数："));
    return doc;
}

QStringList drawnTexts(const ReportDocument& doc) {
    QStringList out;
    const ReportLayout l = layoutReport(doc);
    for (int p = 0; p < l.pageCount(); ++p)
        for (const QString& t : l.pageTexts(p))
            if (!withoutSpaces(t).isEmpty()) out << t;
    return out;
}

class PdfText : public ::testing::Test {
  protected:
    void SetUp() override {
        pdftotext_ = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext_.isEmpty())
            GTEST_SKIP()
                << "pdftotext is not installed (Debian: poppler-utils, installed by scripts/setup.sh); "
                   "the text of saved PDFs is not checked";
        ASSERT_TRUE(dir_.isValid());
    }

    // Every drawn text comes back from the PDF as drawn.
    void expectDrawnTextIn(const ReportDocument& doc, const QString& pdf) {
        const QString text = extracted(pdftotext_, pdf);
        ASSERT_FALSE(text.isNull()) << "pdftotext failed on " << pdf.toStdString();
        EXPECT_EQ(radicals(text).toStdString(), "")
            << "radicals in place of ideographs in " << doc.name.toStdString();
        const QString flat = withoutSpaces(text);
        for (const QString& drawn : drawnTexts(doc))
            EXPECT_TRUE(flat.contains(withoutSpaces(drawn)))
                << "drawn: " << drawn.toStdString() << "\nextracted:\n"
                << text.toStdString();
    }

    QString pdftotext_;
    QTemporaryDir dir_;
};

} // namespace

TEST_F(PdfText, SavedVoucherAndReportGiveBackTheDrawnText) {
    const ReportDocument docs[] = {voucher(), memberReport()};
    QString all;
    for (const ReportDocument& doc : docs) {
        const QString pdf = dir_.filePath(doc.name + ".pdf");
        QString error;
        ASSERT_TRUE(exportReportPdf(doc, pdf, &error)) << error.toStdString();
        expectDrawnTextIn(doc, pdf);
        all += extracted(pdftotext_, pdf);
    }
    // The characters readers got wrong, each found in what was saved.
    for (const QChar c : kCharacters)
        EXPECT_TRUE(all.contains(c)) << QString(c).toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("金额")));
    EXPECT_TRUE(all.contains(QStringLiteral("黄马")));
    EXPECT_TRUE(all.contains(QStringLiteral("当前页数：1")));
}

// The preview's "save as PDF" and a PDF printer go through the printer path, with bold text too.
TEST_F(PdfText, PrinterPdfGivesBackTheDrawnText) {
    const ReportDocument doc = voucher();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir_.filePath("printed.pdf"));
    DialogReportRenderer::setUpPrinter(printer, doc);
    ASSERT_TRUE(DialogReportRenderer::printOn(printer, doc));
    expectDrawnTextIn(doc, dir_.filePath("printed.pdf"));
}

// The report font is a setting. A family that is not installed, or whose saved text would not
// come back as drawn, gives way to one that does.
TEST(ReportFont, SettingGivesWayToAFamilyWhoseTextComesBack) {
    const QString clean = QStringLiteral("WenQuanYi Micro Hei");
    const QString radicalSharing = QStringLiteral("Noto Sans CJK SC");
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains(clean))
        GTEST_SKIP() << "WenQuanYi Micro Hei is not installed (Debian: fonts-wqy-microhei, installed by "
                        "scripts/setup.sh)";
    setReportFontFamily(clean);
    EXPECT_EQ(reportFontFamily(), clean);
    setReportFontFamily(QStringLiteral("wenquanyi micro hei"));
    EXPECT_EQ(reportFontFamily(), clean);
    setReportFontFamily(QStringLiteral("No Such Family"));
    EXPECT_EQ(reportFontFamily(), clean);
    setReportFontFamily(QString());
    EXPECT_EQ(reportFontFamily(), clean);
    if (installed.contains(radicalSharing)) {
        setReportFontFamily(radicalSharing);
        EXPECT_EQ(reportFontFamily(), clean);
    }
    setReportFontFamily(clean);
}
