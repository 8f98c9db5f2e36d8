/*
 * Tests the receipt path from a ReportDocument to ESC/POS bytes: escpos::fitted lays receipt lines
 * out in printer columns, TextEncoder makes text printable in the chosen encoding, encodeReceipt
 * adds the control codes, and ReceiptOutput sends jobs to a network printer or a device file.
 * Output is checked by decoding the bytes back with decodeEscPos. The Printer fixture wires
 * ReceiptOutput to its settings, a recording report renderer and a scripted prompt, so failures,
 * messages and report-mode printing show without hardware.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "escpos_decoder.h"
#include "fake_receipt_printer.h"
#include "platform/escpos.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"

namespace {

using escpos::Line;

// Joins wrapped lines and drops all spaces, so that a text spread over several padded lines
// compares with the original.
QString joined(const QStringList& lines) {
    QString all = lines.join(QString());
    all.remove(' ');
    return all;
}

// A consumption receipt in the report model: two page-header lines, a title of positioned fields,
// four weighted columns, a name with a carriage return, and a summary ending in a page number.
ReportDocument sampleReceipt(int copies = 1) {
    ReportDocument doc;
    doc.name = "消费凭证表";
    doc.copies = copies;
    doc.pageHeader << ReportLine::text("沐岚美容", ReportAlign::Center, ReportStyle{16, true});
    doc.pageHeader << ReportLine::text("消费凭证表", ReportAlign::Center, ReportStyle{13, true});
    doc.title << ReportLine::at({{" 卡号", 0, 20}, {"8001", 20, 58}, {"日期", 78, 20}, {"24-03-05", 98, 0}});
    // The name column stretches with weight 2 and each amount column with weight 1; none has a
    // fixed width.
    doc.columns = {{"名称", 0, ReportAlign::Left, 2},
                   {"单价", 0, ReportAlign::Right, 1},
                   {"数量", 0, ReportAlign::Right, 1},
                   {"金额", 0, ReportAlign::Right, 1}};
    doc.rulesAroundHeads = true;
    doc.addRow({"玫瑰精油深\r层补水护理", "170.00", "2", "340.00"});
    doc.addRow({"洗剪吹Wash", "1280.00", "1", "1280.00"});
    doc.summary << ReportLine::rule();
    doc.summary << ReportLine::fields({"金额小计:1620.00", "收款金额:1620.00"}, ReportStyle{10, true});
    doc.summary << ReportLine::fields({"记帐:admin", "2024-03-05 10:00:00"});
    doc.summary << ReportLine::text("");
    doc.summary << ReportLine::pageNumber("第");
    return doc;
}

struct Printer {
    // ReceiptOutput reads the settings through the lambda, so a test can change settings.device or
    // escpos after construction and the next job uses them.
    Printer() : output([this] { return settings; }, reports, prompt) { output.setTimeout(1500); }
    ReceiptPrinterSettings settings{true, {}, 58, "GB18030", true};
    RecordingReportRenderer reports;
    ScriptedPrompt prompt;
    ReceiptOutput output;
};

} // namespace

TEST(ReceiptLines, FitThePaperWithChineseCharactersTakingTwoColumnsAndNeverSplit) {
    const escpos::TextEncoder encoder;
    const QString longText = "会员卡号8001余额688.00元欢迎再次光临沐岚美容美发中心ABC123456";
    for (const int width : {58, 80}) {
        const int columns = escpos::columnsForWidth(width);
        SCOPED_TRACE(width);
        // columnsForWidth turns 58 into 32 columns and 80 into 48; the checks below are written
        // for both.
        EXPECT_EQ(columns, width == 58 ? 32 : 48);
        escpos::Receipt r;
        r.lines << Line::centre("沐岚美容", true, true) << Line::text("洗剪吹造型Wash 2次", "1280.00")
                << Line::text(longText) << Line::rule() << Line::text(QString(columns - 1, 'a') + "中文")
                << Line::text("合计", "12.50", true);
        const QStringList lines = escpos::fitted(r, columns, encoder);
        for (const QString& l : lines)
            EXPECT_LE(printedColumns(l), columns) << l.toStdString();
        // 沐岚美容 is four Chinese characters, eight columns, so at 32 columns it gets (32 - 8) / 2 =
        // 12 leading spaces and no trailing ones.
        EXPECT_EQ(lines.at(0), QString((columns - 8) / 2, ' ') + "沐岚美容");
        // A label with an amount fills the whole width: label at the left, amount ending at the
        // right edge after at least one space.
        EXPECT_EQ(printedColumns(lines.at(1)), columns);
        EXPECT_TRUE(lines.at(1).startsWith("洗剪吹造型Wash 2次"));
        EXPECT_TRUE(lines.at(1).endsWith(" 1280.00"));
        // The long text wraps without losing or cutting a character.
        const int rule = int(lines.indexOf(QString(columns, '-')));
        ASSERT_GT(rule, 2);
        EXPECT_EQ(joined(lines.mid(2, rule - 2)), QString(longText).remove(' '));
        // A Chinese character that would straddle the edge moves whole to the next line.
        EXPECT_EQ(lines.at(rule + 1), QString(columns - 1, 'a'));
        // At 32 columns the 31 letters leave one column, and 中 needs two, so both Chinese
        // characters open the next line.
        EXPECT_EQ(lines.at(rule + 2), "中文");
        // 合计 takes 4 columns and 12.50 takes 5, so the padding is columns - 9, which is 23 spaces
        // at 32 columns.
        EXPECT_EQ(lines.last(), "合计" + QString(columns - 4 - 5, ' ') + "12.50");
    }
}

TEST(ReceiptLines, AnAmountThatDoesNotFitBesideItsLabelGoesFlushRightBelowIt) {
    const escpos::TextEncoder encoder;
    escpos::Receipt r;
    r.lines << Line::text("美白嫩肤深层清洁补水护理疗程套餐A", "12345.00");
    // The label needs 33 columns: sixteen Chinese characters fill all 32, and A wraps alone. The
    // amount then takes a line of its own, 24 spaces before its 8 characters.
    EXPECT_EQ(escpos::fitted(r, 32, encoder),
              QStringList({"美白嫩肤深层清洁补水护理疗程套餐", "A", QString(24, ' ') + "12345.00"}));
}

TEST(TextEncoder, ReplacesWhatTheEncodingCannotHoldVisibly) {
    const struct {
        const char* encoding;
        QString text;
        QString printed;
    } cases[] = {
        {"GB18030", "沐岚美容A1", "沐岚美容A1"},
        {"GB18030", QString(QChar(0xD800)) + "x", "?x"},         // half of a surrogate pair
        {"GBK", QString::fromUtf8("沐\xF0\x9F\x98\x80"), "沐?"}, // an emoji GBK has no code for
        {"GB18030", "a\tb\nc", "a b c"},                         // never a control byte to the printer
    };
    // printable and the decoded bytes must agree, so the text a caller sees is what the printer
    // receives, and no replacement leaves an unknown control behind.
    for (const auto& c : cases) {
        const escpos::TextEncoder encoder(c.encoding);
        ASSERT_TRUE(encoder.isValid());
        EXPECT_EQ(encoder.printable(c.text), c.printed);
        const DecodedReceipt back = decodeEscPos(encoder.encode(c.text), c.encoding);
        EXPECT_EQ(back.texts(), QStringList{c.printed});
        EXPECT_TRUE(back.unknown.isEmpty());
    }
    // Chinese characters count two columns and ASCII one: 2 × 2 + 2 = 6.
    EXPECT_EQ(escpos::TextEncoder().columns("沐岚A1"), 6);
}

TEST(EscPos, AReceiptStartsInitialisedEndsCutAndRepeatsPerCopy) {
    const escpos::TextEncoder encoder;
    escpos::Receipt r;
    r.lines << Line::centre("沐岚美容", true, true) << Line::text("面部护理", "108.80")
            << Line::text("金额小计:", "108.80", true);
    // Two copies of a three-line receipt at 32 columns.
    const DecodedReceipt d = decodeEscPos(escpos::encodeReceipt(r, 32, encoder, 2));
    EXPECT_TRUE(d.unknown.isEmpty()) << d.unknown.join(' ').toStdString();
    // Controls of one copy: initialise, Chinese character mode, size and bold switched on and off
    // around the title, bold around the total, a four-line feed and the cut. The plain line 面部护理
    // adds no control.
    const QStringList one{"ESC @",  "FS &",    "GS ! 1",  "ESC E 1", "ESC E 0",
                          "GS ! 0", "ESC E 1", "ESC E 0", "ESC d 4", "GS V 1"};
    EXPECT_EQ(d.controls(), one + one);
    // Three text lines per copy, two copies.
    ASSERT_EQ(d.lines.size(), 6);
    EXPECT_TRUE(d.lines.at(0).large);
    EXPECT_TRUE(d.lines.at(0).bold);
    EXPECT_EQ(d.lines.at(0).text.trimmed(), "沐岚美容");
    EXPECT_FALSE(d.lines.at(1).bold);
    EXPECT_FALSE(d.lines.at(1).large);
    EXPECT_TRUE(d.lines.at(2).bold);
    // 金额小计: takes 4 × 2 + 1 = 9 columns and 108.80 takes 6, leaving 32 - 15 = 17 spaces.
    EXPECT_EQ(d.lines.at(2).text, "金额小计:" + QString(32 - 9 - 6, ' ') + "108.80");
    // The fourth line opens the second copy with the same title.
    EXPECT_EQ(d.lines.at(3).text, d.lines.at(0).text);
}

TEST(ReceiptFromReport, TableRowsKeepAmountsWholeAndFlushRight) {
    const escpos::TextEncoder encoder;
    for (const int columns : {32, 48}) {
        SCOPED_TRACE(columns);
        const QStringList lines =
            escpos::fitted(receiptFromReport(sampleReceipt(), columns, encoder), columns, encoder);
        for (const QString& l : lines)
            EXPECT_LE(printedColumns(l), columns) << l.toStdString();
        EXPECT_EQ(lines.at(0).trimmed(), "沐岚美容");
        // The title field " 卡号" prints without its leading space; 卡号 and 8001 take 4 columns each,
        // so columns - 8 spaces go between them.
        EXPECT_EQ(lines.at(2), "卡号" + QString(columns - 4 - 4, ' ') + "8001");
        // 日期 takes 4 columns and 24-03-05 takes 8.
        EXPECT_EQ(lines.at(3), "日期" + QString(columns - 4 - 8, ' ') + "24-03-05");
        // Amount columns end at the right edge; the name column joins the pieces of a wrapped name.
        const auto row =
            std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("洗剪吹"); });
        ASSERT_NE(row, lines.end());
        // The three amount columns end at the right edge of the row.
        EXPECT_TRUE(row->endsWith("1280.00    1 1280.00")) << row->toStdString();
        EXPECT_EQ(printedColumns(*row), columns);
        // The summary fields become label and amount lines: 9 columns for the label, 7 for
        // 1620.00.
        EXPECT_TRUE(lines.contains(QString("金额小计:") + QString(columns - 9 - 7, ' ') + "1620.00"));
        EXPECT_TRUE(lines.contains("2024-03-05 10:00:00"));
        if (columns == 32) {
            // At 32 columns the name goes over two lines, and the amounts stay on its first line.
            EXPECT_TRUE(lines.contains("玫瑰精油深   170.00    2  340.00"));
            EXPECT_TRUE(lines.contains("层补水护理"));
        } else {
            // At 48 columns the whole 20-column name fits on the row and is not broken at the
            // carriage return.
            EXPECT_TRUE(
                lines.contains("玫瑰精油深层补水护理" + QString(27 - 20 + 1, ' ') + " 170.00    2  340.00"));
        }
        // The page-number line of the summary is not printed on a receipt.
        EXPECT_FALSE(joined(lines).contains("第"));
    }
}

TEST(ReceiptOutput, PrintsOnANetworkPrinterOrADeviceFileWithItsCopies) {
    Printer p;
    FakeReceiptPrinter network;
    QTemporaryDir dir;
    const QString device = dir.filePath("lp0");
    {
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The same job goes once to the fake network printer and once to a plain file that stands as
    // the device.
    for (const QString& address : {network.address(), device}) {
        SCOPED_TRACE(address.toStdString());
        p.settings.device = address;
        // The receipt asks for two copies.
        p.output.print(sampleReceipt(2));
        // Printing runs in the background; the test waits for the job to finish before reading
        // what arrived.
        ASSERT_TRUE(p.output.waitForIdle(5000));
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const DecodedReceipt d = decodeEscPos(address == device ? f.readAll() : network.received());
        EXPECT_TRUE(d.unknown.isEmpty());
        // Each copy is initialised and cut once.
        EXPECT_EQ(d.count("ESC @"), 2);
        EXPECT_EQ(d.count("GS V 1"), 2);
        EXPECT_EQ(d.controls().last(), "GS V 1");
        // The network printer is asked for its paper first; a device file is not read from.
        EXPECT_EQ(d.count("DLE EOT 4"), address == device ? 0 : 1);
        // 金额小计:1620.00 at 32 columns: 9 + 7 columns with 16 spaces between, once per copy.
        EXPECT_EQ(d.texts().count("金额小计:" + QString(32 - 9 - 7, ' ') + "1620.00"), 2);
        // A printed job raises no message.
        EXPECT_TRUE(p.prompt.shown.isEmpty()) << p.prompt.last().toStdString();
        // In ESC/POS mode the report renderer is not used.
        EXPECT_TRUE(p.reports.shown.isEmpty());
    }
}

// Each unreachable or failing printer must give one error for the receipt and one for the drawer.
// The test also checks that a failure does not block the job queued after it.
TEST(ReceiptOutput, APrinterThatFailsGivesTheMessageAndTheNextJobStillRuns) {
    FakeReceiptPrinter silent(FakeReceiptPrinter::Behaviour::Silent);
    FakeReceiptPrinter noPaper(FakeReceiptPrinter::Behaviour::OutOfPaper);
    const struct {
        QString device;
        const char* reason;
    } cases[] = {
        {QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort()), "无法连接打印机"},
        {silent.address(), "没有应答"},
        {noPaper.address(), "缺纸"},
        {"/nonexistent/usb/lp0", "无法打开打印机 /nonexistent/usb/lp0"},
        {"", "没有设置小票打印机的连接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        Printer p;
        // A short timeout keeps the silent printer case from holding the test.
        p.output.setTimeout(400);
        p.settings.device = c.device;
        p.output.print(sampleReceipt());
        // The drawer is queued behind the failed receipt and must fail on its own with the same
        // reason.
        p.output.openDrawer();
        ASSERT_TRUE(p.output.waitForIdle(5000));
        ASSERT_EQ(p.prompt.shown.size(), 2); // the receipt, then the drawer
        for (const auto& shown : p.prompt.shown) {
            EXPECT_EQ(shown.kind, Prompt::Kind::Error);
            EXPECT_TRUE(shown.text.startsWith("小票打印失败：")) << shown.text.toStdString();
            EXPECT_TRUE(shown.text.contains(QString::fromUtf8(c.reason))) << shown.text.toStdString();
            // Every message ends by telling the user that the transaction was saved.
            EXPECT_TRUE(shown.text.endsWith("，交易已保存。"));
        }
    }
    // The out-of-paper printer only received the paper-status request, once for the receipt and
    // once for the drawer, so nothing is sent after it reports no paper.
    EXPECT_TRUE(noPaper.received().startsWith(escpos::paperStatusRequest()));
    EXPECT_EQ(noPaper.received().size(), escpos::paperStatusRequest().size() * 2);
}

TEST(ReceiptOutput, TheDrawerOpensOnlyOnThePrinterWithTheDrawerOn) {
    const struct {
        bool escpos;
        bool drawer;
        int kicks;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    for (const auto& c : cases) {
        // Traces as 11, 10 or 1: the ESC/POS mode times ten plus the drawer setting.
        SCOPED_TRACE(c.escpos * 10 + c.drawer);
        Printer p;
        FakeReceiptPrinter printer;
        p.settings.escpos = c.escpos;
        p.settings.drawer = c.drawer;
        p.settings.device = printer.address();
        p.output.openDrawer();
        ASSERT_TRUE(p.output.waitForIdle(5000));
        const DecodedReceipt d = decodeEscPos(printer.received());
        // The drawer kick is sent only when both the ESC/POS mode and the drawer are on.
        EXPECT_EQ(d.count("ESC p 0 25 250"), c.kicks);
        // Opening the drawer prints no text.
        EXPECT_TRUE(d.lines.isEmpty());
        // Without a kick the printer is not even connected to.
        EXPECT_EQ(printer.connections(), c.kicks);
        EXPECT_TRUE(p.prompt.shown.isEmpty());
    }
}

TEST(ReceiptOutput, TheReportModePrintsAsBeforeAndTheLastReceiptPrintsAgain) {
    Printer p;
    p.settings.escpos = false;
    // Nothing has been printed yet, so there is nothing to print again.
    EXPECT_FALSE(p.output.reprintLast());
    p.output.print(sampleReceipt());
    p.output.preview(sampleReceipt(3));
    ASSERT_EQ(p.reports.shown.size(), 2);
    EXPECT_EQ(p.reports.shown.at(0).mode, RecordingReportRenderer::Mode::Print);
    EXPECT_EQ(p.reports.shown.at(1).mode, RecordingReportRenderer::Mode::Preview);

    // The same receipt on the thermal printer once it is switched on, copies and all.
    FakeReceiptPrinter printer;
    p.settings.escpos = true;
    p.settings.device = printer.address();
    ASSERT_TRUE(p.output.reprintLast());
    ASSERT_TRUE(p.output.waitForIdle(5000));
    // The preview counts as the last receipt: printing it again gives its three copies, each
    // ending in a cut.
    EXPECT_EQ(decodeEscPos(printer.received()).count("GS V 1"), 3);
    // The reprint goes to the thermal printer, not through the report renderer.
    EXPECT_EQ(p.reports.shown.size(), 2);
}

TEST(PrinterAddress, ReadsDevicesAndNetworkPrinters) {
    // A bare address gets the tcp scheme and port 9100.
    EXPECT_EQ(PrinterAddress::normalise("192.168.1.50"), "tcp://192.168.1.50:9100");
    // Surrounding spaces are trimmed, and a port that is given is kept.
    EXPECT_EQ(PrinterAddress::normalise(" 192.168.1.50:9101 "), "tcp://192.168.1.50:9101");
    EXPECT_EQ(PrinterAddress::normalise("/dev/usb/lp0"), "/dev/usb/lp0");
    const auto net = PrinterAddress::parse("tcp://printer.local");
    ASSERT_TRUE(net);
    EXPECT_EQ(net->kind, PrinterAddress::Kind::Network);
    EXPECT_EQ(net->host, "printer.local");
    EXPECT_EQ(net->port, 9100);
    // A network address without a host does not parse, and neither does a blank one.
    EXPECT_FALSE(PrinterAddress::parse("tcp://:9100"));
    EXPECT_FALSE(PrinterAddress::parse("  "));
    EXPECT_EQ(PrinterAddress::parse("/dev/usb/lp1")->path, "/dev/usb/lp1");
}
