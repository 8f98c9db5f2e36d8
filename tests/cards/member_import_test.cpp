/*
 * Tests the member import from file to store: readImportFile turns a CSV or xlsx file into an
 * ImportTable of headings, rows, line numbers and a detected encoding; guessMapping picks columns
 * from the headings; checkImport previews accepted and refused rows without writing; importMembers
 * writes the accepted rows with their fy_gsb and deposit records. The parameterised suite runs
 * every kFiles case through that same preview-then-import sequence. The standalone tests cover how
 * fields are converted, default levels, a chosen mapping, rollback on failure, CSV parsing,
 * encodings, unreadable files, a large file, and store changes made by another connection between
 * the check and the write.
 */
#include "cards/import/member_import_ops.h"
#include "cards/issue/card_issue_ops.h"
#include "member_import_support.h"
#include "platform/workbook_writer.h"
#include "support/test_world.h"

#include <QDate>
#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kHeadings =
    "会员卡号,会员姓名,会员等级,手机号码,生日,卡余额/可消费金额,会员积分,加入日期,备注说明\n";

// A refused row as the report gives it; the defaulted == lets EXPECT_EQ compare whole lists of
// them.
struct Refused {
    int line;
    QString reason;
    bool operator==(const Refused&) const = default;
};
// gtest picks up this overload so a failed comparison prints "line:reason" instead of raw bytes.
void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.line << ":" << r.reason.toStdString();
}

// One file scenario: name becomes the test name suffix, make writes the file into the given
// directory and returns its path, encoding is the name the reader reports ("xlsx" for workbooks),
// and accepted and refused list the outcomes in row order.
struct FileCase {
    const char* name;
    std::function<QString(const QString& dir)> make;
    QString encoding;
    QStringList accepted;
    QList<Refused> refused;
};

// Always members.csv, UTF-8 without a byte order mark, with kHeadings in front.
QString csv(const QString& dir, const QString& rows) {
    return writeFile(dir, "members.csv", (kHeadings + rows).toUtf8());
}

QByteArray handSheet() {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c><c r="F1" t="s"><v>5</v></c></row>
<row r="2"><c r="A2"><v>1081</v></c><c r="B2" t="s"><v>6</v></c><c r="C2" t="s"><v>7</v></c><c r="D2"><v>1200.5</v></c><c r="E2" s="1"><v>45306</v></c><c r="F2" t="n"><v>30</v></c></row>
<row r="4"><c r="A4" t="inlineStr"><is><t>1082</t></is></c><c r="C4" t="inlineStr"><is><t>金卡</t></is></c><c r="D4"><v>0.30000000000000004</v></c><c r="E4" s="2"><v>45292</v></c></row>
<row><c t="inlineStr"><is><t>1083</t></is></c><c t="inlineStr"><is><r><t>吴</t></r><r><t>十</t></r></is></c><c t="s"><v>7</v></c></row>
<row r="6"><c r="A6" t="inlineStr"><is><t>1084</t></is></c><c r="C6" t="s"><v>7</v></c><c r="D6" t="inlineStr"><is><t>12.345</t></is></c></row>
<row r="7"><c r="A7" t="s"><v>8</v></c></row>
</sheetData></worksheet>)";
}

// Index 5 ends in a space that the headings must drop; index 6 is rich text whose phonetic run
// must not join the name; index 8 is only spaces.
QByteArray handStrings() {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="9" uniqueCount="9">
<si><t>会员卡号</t></si><si><t>会员姓名</t></si><si><t>会员等级</t></si><si><t>卡余额/可消费金额</t></si>
<si><t>加入日期</t></si><si><t xml:space="preserve">会员积分 </t></si>
<si><r><rPr><b/></rPr><t>周</t></r><r><t>九</t></r><rPh sb="0" eb="2"><t>zhoujiu</t></rPh></si>
<si><t>金卡</t></si><si><t>   </t></si>
</sst>)";
}

// Style 1 uses built-in number format 14, a date, and style 2 the custom format 176 with literal
// text between the parts; both must make the serial numbers read as dates.
QByteArray handStyles() {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="176" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>
<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="176"/></cellXfs>
</styleSheet>)";
}

const FileCase kFiles[] = {
    {"Utf8",
     [](const QString& d) {
         // Both birthday forms 03-09 and 3-9 and join dates written with - and / are accepted, as
         // are empty phone and points fields.
         return csv(d, "1001,张三,金卡,13900000001,03-09,100.5,20,2024-01-02,老会员\n"
                       "1002,李四,普通卡,,3-9,0,,2023/12/1,\n");
     },
     "UTF-8",
     {"1001", "1002"},
     {}},
    {"Utf8WithBom",
     [](const QString& d) {
         // The byte order mark and the CRLF line ending must both be absorbed without harming the
         // first heading or the last field.
         return writeFile(d, "bom.csv", utf8Bom() + (kHeadings + "1001,张三,金卡,,,100,,,\r\n").toUtf8());
     },
     "UTF-8",
     {"1001"},
     {}},
    {"Gbk",
     [](const QString& d) {
         return writeFile(d, "gbk.csv", gbk(kHeadings + "1011,王小明,钻石卡,13900000011,,50,5,,会员\n"));
     },
     "GBK",
     {"1011"},
     {}},
    {"QuotedFields",
     [](const QString& d) {
         // 1021 has a quoted comma in the name and a remark with doubled quotes, commas and a line
         // break; 1022 must still parse as its own row.
         return csv(d, "1021,\"赵, 六\",金卡,,,,,,\"含\"\"引号\"\",逗号,和\n换行\"\n"
                       "1022,钱七,金卡,,,,,,\n");
     },
     "UTF-8",
     {"1021", "1022"},
     {}},
    {"DuplicateNumbers",
     [](const QString& d) { return csv(d, "8001,张三,金卡\n1031,甲,金卡\n1031,乙,金卡\n1032,丙,金卡\n"); },
     "UTF-8",
     {"1032"},
     {{2, "存在相同会员卡号不能保存！"},
      {3, "会员卡号在文件中重复（第3、4行）"},
      {4, "会员卡号在文件中重复（第3、4行）"}}},
    {"LevelsAndNumbers",
     [](const QString& d) {
         // Unknown level, empty level, empty number and the reserved 0000 are each refused; no
         // default level is given in these options, unlike DefaultLevelTakesEmptyAndUnknownLevels.
         return csv(d, "1041,甲,银卡\n1042,乙,\n1043,丙,金卡\n,丁,金卡\n0000,无卡,金卡\n");
     },
     "UTF-8",
     {"1043"},
     {{2, "会员等级“银卡”不存在"},
      {3, "会员等级不能为空！"},
      {5, "会员卡号不能为空！"},
      {6, "0000是无卡客户的卡号，不能导入"}}},
    {"BadAmounts",
     [](const QString& d) {
         // Three decimal places, a negative and exponent notation are refused as balances, abc in
         // the seventh column as points; 1200 passes.
         return csv(d, "1051,甲,金卡,,,12.345\n1052,乙,金卡,,,-5\n1053,丙,金卡,,,1e3\n1054,丁,金卡,,,,abc\n"
                       "1055,戊,金卡,,,1200\n");
     },
     "UTF-8",
     {"1055"},
     {{2, "卡余额/可消费金额不是有效的金额：12.345"},
      {3, "卡余额/可消费金额不是有效的金额：-5"},
      {4, "卡余额/可消费金额不是有效的金额：1e3"},
      {5, "会员积分不是有效的数字：abc"}}},
    {"BadDates",
     [](const QString& d) {
         // No 30 February, no month 13; 1063 shows a full 1990-03-09 birthday and a join date
         // written with 年月日 are accepted.
         return csv(
             d, "1061,甲,金卡,,,,,2024-02-30\n1062,乙,金卡,,13-01\n1063,丙,金卡,,1990-03-09,,,2024年3月1日\n"
                "1064,丁,金卡,,,,,昨天\n");
     },
     "UTF-8",
     {"1063"},
     {{2, "加入日期不是有效的日期：2024-02-30"},
      {3, "生日格式不对，格式如下：月-日 03-20"},
      {5, "加入日期不是有效的日期：昨天"}}},
    {"WorkbookWriterXlsx",
     [](const QString& d) {
         const QString path = QDir(d).filePath("export.xlsx");
         QString error;
         // The written header is kHeadings without its newline, split on commas; QVariant() leaves
         // a cell empty.
         WorkbookWriter().write(
             path, kHeadings.trimmed().split(','),
             {{"1071", "孙八", "金卡", "13900000071", "12-25", "300", "10", "2024-02-01", "备注"},
              {"0072", QVariant(), "普通卡", QVariant(), QVariant(), "0", "0", "2024-02-02", QVariant()},
              {"1073", "李", "金卡", QVariant(), "2-30", QVariant(), QVariant(), QVariant(), QVariant()}},
             &error);
         return path;
     },
     "xlsx",
     {"1071", "0072"},
     {{4, "生日格式不对，格式如下：月-日 03-20"}}},
    {"HandBuiltXlsx",
     [](const QString& d) {
         const QString path = QDir(d).filePath("hand.xlsx");
         writeHandWorkbook(path, handSheet(), handStrings(), handStyles());
         return path;
     },
     "xlsx",
     {"1081", "1082", "1083"},
     {{6, "卡余额/可消费金额不是有效的金额：12.345"}}},
};

class ImportFiles : public ::testing::TestWithParam<FileCase> {};

// Kept in report order, which follows the file, so it compares directly with FileCase::accepted.
QStringList acceptedNumbers(const ImportReport& r) {
    QStringList out;
    for (const ImportRow& row : r.rows)
        if (row.accepted()) out << row.member->fykh;
    return out;
}

QList<Refused> refusedRows(const ImportReport& r) {
    QList<Refused> out;
    for (const ImportRow& row : r.rows)
        if (!row.accepted()) out << Refused{row.line, row.refusal};
    return out;
}

TEST_P(ImportFiles, PreviewsThenImportsTheAcceptedRowsOnly) {
    const FileCase& c = GetParam();
    TestWorld w(true);
    const QString path = c.make(w.home());
    // The reader chooses CSV or xlsx handling and the encoding itself.
    const auto table = readImportFile(path);
    ASSERT_TRUE(table.ok()) << table.message().toStdString();
    EXPECT_EQ(table->encoding, c.encoding);
    const ImportMapping mapping = guessMapping(table->headings);
    // An empty default level, so unknown levels are refused; the path supplies the file name
    // written into deposit remarks.
    const ImportOptions options{{}, path};

    // Counted first because the store already holds cards such as 8001.
    const int cardsBefore = w.count("fy_khkhb");
    const auto preview = checkImport(w.services, table.value(), mapping, options);
    ASSERT_TRUE(preview.ok()) << preview.message().toStdString();
    EXPECT_EQ(acceptedNumbers(preview.value()), c.accepted);
    EXPECT_EQ(refusedRows(preview.value()), c.refused);
    EXPECT_EQ(w.count("fy_khkhb"), cardsBefore); // the preview writes nothing

    // The import is given the table again, not the preview, yet must reach the same refusals.
    const auto done = importMembers(w.services, table.value(), mapping, options);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done->imported, c.accepted.size());
    EXPECT_EQ(refusedRows(done.value()), c.refused);
    EXPECT_EQ(w.count("fy_khkhb"), cardsBefore + c.accepted.size());
    // Each accepted number must end up with exactly one card and one fy_gsb row whose gsbz is 否.
    for (const QString& fykh : c.accepted) {
        EXPECT_EQ(w.count("fy_khkhb", "fykh=:k", {{":k", fykh}}), 1) << fykh.toStdString();
        EXPECT_EQ(w.count("fy_gsb", "fykh=:k and gsbz='否'", {{":k", fykh}}), 1) << fykh.toStdString();
    }
}

// Each instance is named after FileCase::name.
INSTANTIATE_TEST_SUITE_P(MemberImport, ImportFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

Row card(TestWorld& w, const QString& fykh) {
    // An empty Row when the number is missing, so the value() checks fail instead of the test
    // crashing.
    return w.db.row("select * from fy_khkhb where fykh=:k", {{":k", fykh}}).value_or(Row());
}

TEST(MemberImport, FieldsArriveAsTheFileHoldsThem) {
    TestWorld w(true);
    const QString gbkPath =
        writeFile(w.home(), "gbk.csv",
                  gbk(kHeadings + "1011,王小明,钻石卡,13900000011,3-9,50.25,5,2024-1-2,\"备注,一\"\n"));
    const auto gbkTable = readImportFile(gbkPath);
    ASSERT_TRUE(gbkTable.ok());
    ASSERT_TRUE(
        importMembers(w.services, gbkTable.value(), guessMapping(gbkTable->headings), {{}, gbkPath}).ok());
    const Row m = card(w, "1011");
    EXPECT_EQ(m.value("fyxm").toString(), "王小明");
    // Initials of 王小明.
    EXPECT_EQ(m.value("pyzjh").toString(), "wxm");
    EXPECT_EQ(m.value("fydj").toString(), "钻石卡");
    // Set from the level 钻石卡; the file holds no such value.
    EXPECT_DOUBLE_EQ(m.value("fyzk").toDouble(), 0.7);
    EXPECT_EQ(m.value("cphm").toString(), "13900000011");
    // The birthday 3-9 is stored padded as 03-09.
    EXPECT_EQ(m.value("csrq").toString(), "03-09");
    EXPECT_DOUBLE_EQ(m.value("kxhje").toDouble(), 50.25);
    // The single balance column fills both kxhje and ckje.
    EXPECT_DOUBLE_EQ(m.value("ckje").toDouble(), 50.25);
    EXPECT_DOUBLE_EQ(m.value("fyjf").toDouble(), 5);
    EXPECT_DOUBLE_EQ(m.value("ycs").toDouble(), 0);
    EXPECT_EQ(dbDate(m.value("drq")), QDate(2024, 1, 2));
    EXPECT_EQ(m.value("bzsm").toString(), "备注,一");
    EXPECT_EQ(m.value("sfky").toString(), "是");
    EXPECT_EQ(m.value("fymm").toString(), "");

    const QString xlsx = QDir(w.home()).filePath("hand.xlsx");
    ASSERT_TRUE(writeHandWorkbook(xlsx, handSheet(), handStrings(), handStyles()));
    const auto table = readImportFile(xlsx);
    ASSERT_TRUE(table.ok()) << table.message().toStdString();
    // The trailing space of 会员积分 is gone, and the headings follow the sheet's column order.
    EXPECT_EQ(table->headings,
              QStringList({"会员卡号", "会员姓名", "会员等级", "卡余额/可消费金额", "加入日期", "会员积分"}));
    ASSERT_TRUE(importMembers(w.services, table.value(), guessMapping(table->headings), {{}, xlsx}).ok());
    const Row a = card(w, "1081");
    EXPECT_EQ(a.value("fyxm").toString(), "周九"); // the phonetic guide is not part of the name
    EXPECT_DOUBLE_EQ(a.value("kxhje").toDouble(), 1200.5);
    EXPECT_DOUBLE_EQ(a.value("fyjf").toDouble(), 30);
    // Serial 45306 with style 1, numFmt 14.
    EXPECT_EQ(dbDate(a.value("drq")), QDate(2024, 1, 15)); // a date-formatted serial number
    const Row b = card(w, "1082");
    EXPECT_EQ(b.value("fyxm").toString(), ""); // the gap in the row stays empty
    EXPECT_DOUBLE_EQ(b.value("kxhje").toDouble(), 0.3);
    EXPECT_EQ(dbDate(b.value("drq")), QDate(2024, 1, 1)); // a custom date format
    // Both runs of the inline rich text are joined.
    EXPECT_EQ(card(w, "1083").value("fyxm").toString(), "吴十");
    // The file's last row has only a blank text: it is no row at all.
    EXPECT_EQ(table->rows.size(), 4);
}

TEST(MemberImport, WritesLossRecordsAndOpeningDepositsForBalancesOnly) {
    TestWorld w(true);
    const QString path =
        writeFile(w.home(), "老系统会员.csv",
                  (kHeadings + "1001,张三,金卡,13900000001,,1200,20,,\n1002,李四,普通卡,,,0,3,,\n"
                               "1003,王五,钻石卡,,,88.8,,,\n")
                      .toUtf8());
    const auto table = readImportFile(path);
    ASSERT_TRUE(table.ok());
    const auto done = importMembers(w.services, table.value(), guessMapping(table->headings), {{}, path});
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    // All three are imported, including 1002 with a zero balance.
    EXPECT_EQ(done->imported, 3);
    // The planner knows the cards' table after the import (no transaction holds it any more).
    EXPECT_TRUE(w.onPostgres()
                    ? w.db.scalar("select reltuples from pg_class where relname='fy_khkhb'").toDouble() >= 3
                    : w.db.exists("select 1 from sqlite_master where name='sqlite_stat1'") &&
                          w.db.exists("select 1 from sqlite_stat1 where tbl='fy_khkhb'"));
    // The demo cards took the operator's first three card issue numbers of the day.
    EXPECT_EQ(done->serial, "BK2403050010004");

    // Ordered by jylsh so the serial comparisons below are stable.
    const QList<Row> deposits = w.db.rows("select * from fy_czb where ckbz='导入' order by jylsh");
    ASSERT_EQ(deposits.size(), 2); // no record for the member without a balance
    EXPECT_EQ(deposits[0].value("jylsh").toString(), "BK2403050010004");
    EXPECT_EQ(deposits[1].value("jylsh").toString(), "BK2403050010005");
    const Row& d = deposits[0];
    EXPECT_EQ(d.value("fykh").toString(), "1001");
    EXPECT_EQ(d.value("fydj").toString(), "金卡");
    // Only the file name, not its directory, goes into the remark.
    EXPECT_EQ(d.value("bzsm").toString(), "导入：老系统会员.csv");
    EXPECT_DOUBLE_EQ(d.value("ckje").toDouble(), 0); // no money was taken
    EXPECT_DOUBLE_EQ(d.value("kxhje").toDouble(), 1200);
    // kxhje and xye both equal the imported balance while yye stays 0.
    EXPECT_DOUBLE_EQ(d.value("yye").toDouble(), 0);
    EXPECT_DOUBLE_EQ(d.value("xye").toDouble(), 1200);
    EXPECT_EQ(d.value("czy").toString(), "admin");
    EXPECT_EQ(dbDate(d.value("jfrq")), QDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(deposits[1].value("kxhje").toDouble(), 88.8);
    // No fy_sffsb rows are written for imported members.
    EXPECT_EQ(w.count("fy_sffsb", "fykh in ('1001','1002','1003')"), 0);
    // 1002 gets its fy_gsb row even without a deposit.
    EXPECT_EQ(w.count("fy_gsb", "fykh in ('1001','1002','1003') and gsbz='否'"), 3);
    // What the deposit records credited is what the imported cards hold.
    EXPECT_DOUBLE_EQ(
        w.scalar("select sum(kxhje) from fy_czb where ckbz='导入'").toDouble(),
        w.scalar("select sum(kxhje) from fy_khkhb where fykh in ('1001','1002','1003')").toDouble());
}

// The default level 普通卡 replaces the unknown 银卡 and the empty level and brings its own fyzk, while
// the known 金卡 is kept.
TEST(MemberImport, DefaultLevelTakesEmptyAndUnknownLevels) {
    TestWorld w(true);
    const QString path =
        writeFile(w.home(), "m.csv", (kHeadings + "1041,甲,银卡\n1042,乙,\n1043,丙,金卡\n").toUtf8());
    const auto table = readImportFile(path);
    ASSERT_TRUE(table.ok());
    const auto done =
        importMembers(w.services, table.value(), guessMapping(table->headings), {"普通卡", path});
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done->imported, 3);
    EXPECT_EQ(card(w, "1041").value("fydj").toString(), "普通卡");
    EXPECT_DOUBLE_EQ(card(w, "1041").value("fyzk").toDouble(), 0.95);
    EXPECT_EQ(card(w, "1042").value("fydj").toString(), "普通卡");
    EXPECT_EQ(card(w, "1043").value("fydj").toString(), "金卡");
}

// None of these headings is recognised; the import is refused before any row while no column is
// mapped as fykh, and a chosen mapping gives zero-based column indexes by field name.
TEST(MemberImport, MappingCanBeChangedAndNeedsTheCardNumber) {
    TestWorld w(true);
    const QString path =
        writeFile(w.home(), "m.csv", QString("编号,名字,类别,余\n1001,张三,金卡,10\n").toUtf8());
    const auto table = readImportFile(path);
    ASSERT_TRUE(table.ok());
    EXPECT_TRUE(guessMapping(table->headings).isEmpty());
    const auto refused = checkImport(w.services, table.value(), {}, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "请指定会员卡号所在的列！");

    const ImportMapping chosen{{"fykh", 0}, {"fyxm", 1}, {"fydj", 2}, {"kxhje", 3}};
    ASSERT_TRUE(importMembers(w.services, table.value(), chosen, {{}, path}).ok());
    EXPECT_EQ(card(w, "1001").value("fyxm").toString(), "张三");
    EXPECT_DOUBLE_EQ(card(w, "1001").value("kxhje").toDouble(), 10);
}

TEST(MemberImport, NothingAcceptedIsRefusedAndWritesNothing) {
    TestWorld w(true);
    // The only row repeats the stored 8001, so the report would accept nothing.
    const QString path = writeFile(w.home(), "m.csv", (kHeadings + "8001,张三,金卡\n").toUtf8());
    const auto table = readImportFile(path);
    ASSERT_TRUE(table.ok());
    const auto done = importMembers(w.services, table.value(), guessMapping(table->headings), {{}, path});
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.message(), "没有可以导入的会员！");
}

TEST(MemberImport, AFailureDuringTheWriteLeavesNothingImported) {
    TestWorld w(true);
    // The third member's deposit record fails, after two members were written.
    w.refuseWrites("fy_czb", "insert", "forced failure", "new.fykh = '1003'");
    const QString path =
        writeFile(w.home(), "m.csv",
                  (kHeadings + "1001,甲,金卡,,,10\n1002,乙,金卡,,,20\n1003,丙,金卡,,,30\n").toUtf8());
    const auto table = readImportFile(path);
    ASSERT_TRUE(table.ok());
    const int cards = w.count("fy_khkhb"), losses = w.count("fy_gsb"), deposits = w.count("fy_czb");
    const auto done = importMembers(w.services, table.value(), guessMapping(table->headings), {{}, path});
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.message().startsWith("导入失败，没有导入任何会员：")) << done.message().toStdString();
    EXPECT_EQ(w.count("fy_khkhb"), cards);
    EXPECT_EQ(w.count("fy_gsb"), losses);
    EXPECT_EQ(w.count("fy_czb"), deposits);
    // The failed import must also not leave a transaction open on the connection.
    EXPECT_FALSE(w.db.inTransaction());
}

// The line numbers count records, blank ones included, not the breaks inside quotes: headings 1,
// the quoted record 2, the blank record 3, ",," 4, "last,," 5. Records whose fields are all empty
// are dropped; "last,," is kept with two empty fields.
TEST(MemberImport, CsvReaderKeepsQuotedSeparatorsQuotesAndLineBreaks) {
    const auto t =
        readCsv(QString("a,b,c\r\n\"x,1\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n\r\n,,\r\nlast,,").toUtf8());
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->headings, QStringList({"a", "b", "c"}));
    ASSERT_EQ(t->rows.size(), 2); // blank records are no rows
    EXPECT_EQ(t->rows[0], QStringList({"x,1", "say \"hi\"", "two\r\nlines"}));
    EXPECT_EQ(t->rows[1], QStringList({"last", "", ""}));
    EXPECT_EQ(t->lines, QList<int>({2, 5}));

    // The quote opened in record 2 is never closed, so the whole read fails and names that line.
    const auto unterminated = readCsv(QString("a,b\n1,\"open\n2,3\n").toUtf8());
    ASSERT_FALSE(unterminated.ok());
    EXPECT_EQ(unterminated.message(), "文件第2行的引号没有结束，无法读取！");

    // A tab also works as the separator.
    const auto tabs = readCsv(QString("会员卡号\t会员姓名\n1001\t张三\n").toUtf8());
    ASSERT_TRUE(tabs.ok());
    EXPECT_EQ(tabs->rows[0], QStringList({"1001", "张三"}));
}

TEST(MemberImport, EncodingIsDetectedAndCanBeOverridden) {
    const QString text = "会员卡号,会员姓名\n1001,张三\n";
    EXPECT_EQ(detectEncoding(text.toUtf8()), ImportEncoding::Utf8);
    EXPECT_EQ(detectEncoding(utf8Bom() + text.toUtf8()), ImportEncoding::Utf8);
    EXPECT_EQ(detectEncoding(gbk(text)), ImportEncoding::Gbk);
    // Text with nothing outside ASCII is treated as UTF-8.
    EXPECT_EQ(detectEncoding("1001,abc\n"), ImportEncoding::Utf8);

    const auto asGbk = readCsv(gbk(text), ImportEncoding::Gbk);
    ASSERT_TRUE(asGbk.ok());
    EXPECT_EQ(asGbk->rows[0][1], "张三");
    // Read the other way the names are garbled, which the operator sees in the preview.
    const auto wrong = readCsv(gbk(text), ImportEncoding::Utf8);
    ASSERT_TRUE(wrong.ok());
    EXPECT_NE(wrong->rows[0][1], "张三");
    // The reported encoding is the one requested, not the detected one.
    EXPECT_EQ(wrong->encoding, "UTF-8");
}

TEST(MemberImport, UnreadableFilesAreRefused) {
    TestWorld w;
    // Each check has its own message: no path, a missing file, a .xlsx that is not a zip, and any
    // other extension such as .xls.
    EXPECT_EQ(readImportFile("").message(), "请选择要导入的文件！");
    EXPECT_TRUE(readImportFile(QDir(w.home()).filePath("none.csv")).message().startsWith("文件不存在："));
    const QString notZip = writeFile(w.home(), "fake.xlsx", "not a zip");
    EXPECT_EQ(readImportFile(notZip).message(), "不是有效的xlsx文件：fake.xlsx");
    EXPECT_EQ(readImportFile(writeFile(w.home(), "m.xls", "x")).message(), "只能导入xlsx或csv文件！");
}

TEST(MemberImport, TwentyThousandRowsImportInOneGoWithProgress) {
    TestWorld w(true);
    QString text = kHeadings;
    // Numbers 100000 to 119999, phones padded to 8 digits after 139, a zero balance for every
    // third row and otherwise i % 500 plus .5, points i % 100.
    for (int i = 0; i < 20000; ++i)
        text += QString("%1,会员%2,金卡,139%3,05-20,%4,%5,2023-06-01,\n")
                    .arg(100000 + i)
                    .arg(i)
                    .arg(i, 8, 10, QChar('0'))
                    .arg(i % 3 == 0 ? QString("0") : QString::number(i % 500) + ".5")
                    .arg(i % 100);
    const QString path = writeFile(w.home(), "big.csv", text.toUtf8());
    const auto table = readImportFile(path);
    ASSERT_TRUE(table.ok());
    QList<int> reported;
    const auto done = importMembers(w.services, table.value(), guessMapping(table->headings), {{}, path},
                                    [&](int n, int total) {
                                        EXPECT_EQ(total, 20000);
                                        reported << n;
                                    });
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done->imported, 20000);
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), 20000);
    // The string comparison holds because every generated number has six digits.
    EXPECT_EQ(w.count("fy_khkhb", "fykh >= '100000' and fykh <= '119999'"), 20000);
    // i % 3 == 0 for i = 0, 3, …, 19998 gives 6667 zero balances without deposits, so 13333
    // deposits remain.
    EXPECT_EQ(w.count("fy_czb", "ckbz='导入'"), 20000 - 6667);
    // No two deposits in the table, old or new, share a jylsh.
    EXPECT_EQ(w.scalar("select count(distinct jylsh) from fy_czb").toInt(), w.count("fy_czb"));
}

} // namespace

// The rows are checked before the write lock is taken; what another counter did in between is
// checked again under the lock: a number issued meanwhile is refused, a number freed meanwhile is
// imported, and the rest go in with consecutive serials.
TEST(MemberImport, TheStoreChangingDuringTheImportIsCheckedAgainUnderTheLock) {
    TestWorld w(true);
    ImportTable table;
    table.headings = QStringList{"会员卡号", "会员姓名", "会员等级", "卡余额"};
    table.rows = {
        {"9301", "甲", "普通卡", "50"}, {"9302", "乙", "普通卡", "0"}, {"8002", "丙", "普通卡", "20"}};
    // A second connection, so its writes come from outside the import's own connection.
    Database other("import-other");
    ASSERT_TRUE(w.openAnotherConnection(other));
    const auto imported = importMembers(w.services, table, guessMapping(table.headings), {{}, "会员.csv"},
                                        [&](int done, int total) {
                                            // Only the final report, after every row is checked,
                                            // changes the store; the expectations rely on it
                                            // coming before the write lock.
                                            if (done != total) return;
                                            other.exec("insert into fy_khkhb(fykh,fyxm,fydj) "
                                                       "values('9302','别处','普通卡')");
                                            other.exec("delete from fy_khkhb where fykh='8002'");
                                        });
    ASSERT_TRUE(imported.ok()) << imported.message().toStdString();
    // 9301 and 8002; 9302 is refused.
    EXPECT_EQ(imported->imported, 2);
    EXPECT_EQ(imported->rows[1].refusal, "存在相同会员卡号不能保存！");
    EXPECT_TRUE(imported->rows[2].imported);
    // The other connection's card stays untouched by the import.
    EXPECT_EQ(card(w, "9302").value("fyxm").toString(), "别处");
    EXPECT_EQ(card(w, "8002").value("fyxm").toString(), "丙");
    const QList<Row> deposits = w.db.rows("select fykh,jylsh from fy_czb where ckbz='导入' order by jylsh");
    ASSERT_EQ(deposits.size(), 2);
    // Still consecutive, though the refused 9302 sits between the two written rows.
    EXPECT_EQ(deposits[0].value("jylsh").toString(), "BK2403050010004");
    EXPECT_EQ(deposits[1].value("jylsh").toString(), "BK2403050010005");
    // Nothing of the staging is left in the connection.
    EXPECT_THROW(w.db.exec("select count(*) from import_cards"), DbError);
}
