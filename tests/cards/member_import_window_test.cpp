/*
 * Tests the member import window and the import functions behind it against a TestWorld database.
 * The ImportWindow fixture writes kFile as GBK into the world's home folder and points the
 * window's chooseFile hook at it. Each test then drives the window through its buttons, combo
 * boxes and refused-only checkbox, and reads back the preview model, summary label and prompt
 * history. Confirmations come from the w.prompt.answers queue, and with no answer queued an import
 * click writes nothing. The last two tests check the s_drfy menu entry and a round trip from
 * card-list export through initialization and importMembers.
 */
#include "cards/cards_install.h"
#include "cards/import/member_import_window.h"
#include "cards/manage/card_management_window.h"
#include "core/main_window.h"
#include "maintenance/init_ops.h"
#include "member_import_support.h"
#include "operators/grant_ops.h"
#include "support/test_world.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// A header and three data rows. The second data row carries the level 银卡, which the preview
// refuses. The third quotes a field holding a comma, so the reader must honour quotes to keep
// seven columns.
const QString kFile = "会员卡号,会员姓名,会员等级,手机号码,卡余额/可消费金额,会员积分,备注说明\n"
                      "1001,张三,金卡,13900000001,100,20,老会员\n"
                      "1002,李四,银卡,,50,,\n"
                      "1003,王五,普通卡,,0,5,\"地址,含逗号\"\n";

// Windows are looked at when a folder for pictures is given.
void look(QWidget& window, const QString& name) {
    // Screenshots are taken only when MULAN_SCREENSHOTS names a folder; otherwise look does
    // nothing, so no assertion depends on it.
    const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS");
    if (!dir.isEmpty()) window.grab().save(QDir(dir).filePath(name + ".png"));
}

// A fresh TestWorld and window per test; path is filled in SetUp and read by the chooseFile
// lambda, so it must be set before any choose or click.
struct ImportWindow : ::testing::Test {
    TestWorld w{true};
    std::unique_ptr<TFormdrfy> window;
    QString path;

    void SetUp() override {
        // Encoded with gbk(), so detection later reports GBK; keeping the path lets chooseFile
        // return it without a file dialog.
        path = writeFile(w.home(), "老会员.csv", gbk(kFile));
        window = std::make_unique<TFormdrfy>(w.services);
        // Replacing chooseFile lets both the "选择文件" button and choose() load this file directly.
        window->chooseFile = [this] { return path; };
        window->resize(1280, 720);
    }
    // Reads the display text at row and column of the preview model; columns 0 to 2 are row
    // number, result and reason, and the file's own columns follow from 3.
    QString cell(int row, int column) const {
        auto* m = window->model();
        return m->data(m->index(row, column)).toString();
    }
    QString header(int column) const {
        return window->model()->headerData(column, Qt::Horizontal).toString();
    }
};

TEST_F(ImportWindow, ReadsTheFileGuessesTheMappingAndPreviewsEveryRow) {
    EXPECT_EQ(window->objectName(), "TFormdrfy");
    EXPECT_EQ(window->windowTitle(), "导入会员");
    EXPECT_FALSE(window->button("导入")->isEnabled());
    EXPECT_EQ(window->summaryLabel()->text(), "请选择要导入的xlsx或csv文件");
    look(*window, "TFormdrfy-empty");
    // With Fatal reporting, any inconsistency the model shows during the later reloads, filters
    // and encoding changes aborts the test.
    QAbstractItemModelTester tester(window->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    window->button("选择文件")->click();
    EXPECT_EQ(window->pathEdit()->text(), path);
    EXPECT_EQ(window->encodingLabel()->text(), "（读取为：GBK）");
    EXPECT_EQ(window->mappingBox("fykh")->currentText(), "会员卡号");
    EXPECT_EQ(window->mappingBox("kxhje")->currentText(), "卡余额/可消费金额");
    EXPECT_EQ(window->mappingBox("drq")->currentText(), "（不导入）");
    EXPECT_EQ(window->summaryLabel()->text(), "共3行：可导入2行，拒绝1行");
    EXPECT_EQ(window->model()->rowCount(), 3);
    EXPECT_EQ(header(0), "行号");
    EXPECT_EQ(header(1), "结果");
    EXPECT_EQ(header(2), "原因");
    EXPECT_EQ(header(3), "会员卡号");
    EXPECT_EQ(cell(1, 0), "3");
    EXPECT_EQ(cell(1, 1), "拒绝");
    EXPECT_EQ(cell(1, 2), "会员等级“银卡”不存在");
    // A refused row is marked by a red foreground on its row number.
    EXPECT_EQ(window->model()->data(window->model()->index(1, 0), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    EXPECT_EQ(cell(0, 4), "张三");
    EXPECT_TRUE(window->button("导入")->isEnabled());
    look(*window, "TFormdrfy-preview");

    // Read the wrong way, the names are garbled; back on detection they are right again.
    window->encodingBox()->setCurrentText("UTF-8");
    EXPECT_EQ(window->encodingLabel()->text(), "（读取为：UTF-8）");
    EXPECT_NE(cell(0, 4), "张三");
    window->encodingBox()->setCurrentIndex(0);
    EXPECT_EQ(cell(0, 4), "张三");

    // The default level takes the unknown level, and the preview shows what the card gets.
    window->defaultLevelBox()->setCurrentText("普通卡");
    EXPECT_EQ(window->summaryLabel()->text(), "共3行：可导入3行，拒绝0行");
    // Column 5 is the file's level column (3 card number, 4 name); it shows the level applied with
    // the original in brackets.
    EXPECT_EQ(cell(1, 5), "普通卡（原：银卡）");

    // Unmapping the card number refuses everything with the reason.
    window->mappingBox("fykh")->setCurrentIndex(0);
    EXPECT_EQ(window->summaryLabel()->text(), "请指定会员卡号所在的列！");
    EXPECT_FALSE(window->button("导入")->isEnabled());
    window->mappingBox("fykh")->setCurrentText("会员卡号");
    // Only previews ran so far; mapping, encoding and default-level changes must not insert card
    // rows.
    EXPECT_EQ(w.count("fy_khkhb", "fykh in ('1001','1002','1003')"), 0); // previews write nothing
}

TEST_F(ImportWindow, ImportsOnConfirmationAndExportsTheReport) {
    // choose() loads the file through the same chooseFile hook without clicking.
    window->choose();
    // The refused-only filter narrows the preview to the single refused row, and unchecking
    // restores all three before importing.
    window->refusedOnlyBox()->setChecked(true);
    EXPECT_EQ(window->model()->rowCount(), 1);
    window->refusedOnlyBox()->setChecked(false);

    // Answered No: nothing is written.
    window->button("导入")->click();
    EXPECT_EQ(w.prompt.last(), "确定要导入2个会员吗？（拒绝的1行不导入）");
    EXPECT_EQ(w.count("fy_khkhb", "fykh in ('1001','1002','1003')"), 0);

    w.prompt.answers << true;
    window->button("导入")->click();
    EXPECT_EQ(w.prompt.last(), "导入完成：已导入2个会员，拒绝1行。");
    // Only 1001 and 1003 are written; 1002 stays refused because no default level was chosen in
    // this test.
    EXPECT_EQ(w.count("fy_khkhb", "fykh in ('1001','1003')"), 2);
    EXPECT_EQ(window->summaryLabel()->text(), "共3行：已导入2个会员，拒绝1行");
    EXPECT_EQ(cell(0, 1), "已导入");
    EXPECT_EQ(cell(1, 1), "拒绝");
    // After a completed import the button is disabled, so the same preview cannot be imported
    // twice.
    EXPECT_FALSE(window->button("导入")->isEnabled());
    EXPECT_FALSE(window->progressBar()->isVisible());
    // The import's deposit record notes the file name in its remark.
    EXPECT_EQ(w.scalar("select bzsm from fy_czb where fykh='1001'").toString(), "导入：老会员.csv");
    look(*window, "TFormdrfy-imported");

    const QString report = QDir(w.home()).filePath("导入报告.xlsx");
    // The save path is taken from the files queue instead of a save dialog.
    w.prompt.files << report;
    window->button("导出报告")->click();
    ASSERT_TRUE(QFile::exists(report));
    const auto back = readXlsx(report);
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_EQ(back->headings.mid(0, 4), QStringList({"行号", "结果", "原因", "会员卡号"}));
    ASSERT_EQ(back->rows.size(), 3);
    // The exported report keeps the preview's row order, so rows[1] is the refused 1002 row with
    // its reason.
    EXPECT_EQ(back->rows[1].mid(0, 4), QStringList({"3", "拒绝", "会员等级“银卡”不存在", "1002"}));

    // The same file again: every row is now a card that exists.
    window->loadFile();
    EXPECT_EQ(window->summaryLabel()->text(), "共3行：可导入0行，拒绝3行");
    EXPECT_EQ(cell(0, 2), "存在相同会员卡号不能保存！");
}

TEST_F(ImportWindow, AFailedImportIsReportedAndNothingIsWritten) {
    window->choose();
    // The forced failure hits the insert into fy_gsb for 1003. The zero count afterwards shows
    // that no card from the file stays written, including rows handled before the failure.
    w.refuseWrites("fy_gsb", "insert", "forced failure", "new.fykh = '1003'");
    w.prompt.answers << true;
    window->importRows();
    EXPECT_TRUE(w.prompt.last().startsWith("导入失败，没有导入任何会员：")) << w.prompt.last().toStdString();
    EXPECT_EQ(w.count("fy_khkhb", "fykh in ('1001','1002','1003')"), 0);
    // The button stays enabled after a failure, so the import can be tried again.
    EXPECT_TRUE(window->button("导入")->isEnabled());
}

TEST(ImportMenu, AdminFindsTheEntryUnderMemberManagement) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    installCards(main);
    // The admin's read grants decide whether the s_drfy entry is enabled.
    main.applyReadGrants(grantedFunctions(w.db, "admin"));
    QAction* entry = main.action("s_drfy");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "导入会员");
    EXPECT_TRUE(entry->isEnabled());
    QStringList memberMenu;
    // Walks the top-level menu actions to find the 会员管理 submenu and collects its entry texts.
    for (QAction* menu : main.menuBar()->actions())
        if (menu->text() == "会员管理")
            for (QAction* a : menu->menu()->actions())
                memberMenu << a->text();
    EXPECT_TRUE(memberMenu.contains("导入会员"));
    // The scd table must hold exactly one row linking s_drfy to the m_fykgl owner.
    EXPECT_EQ(w.count("scd", "funcename='s_drfy' and ownerename='m_fykgl'"), 1);
    // Opening by function name must yield the import window.
    QWidget* opened = main.openWindow("s_drfy");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), "TFormdrfy");
}

// A shop's way in: the card list exported to a workbook, the cards cleared by initialization,
// the workbook imported again, and every member is back with the same balance and points.
TEST(ImportRoundTrip, ExportedCardListImportsBackToTheSameMembers) {
    TestWorld w(true);
    // The updates give the demo cards decimals, a comma inside text, an empty csrq and set dates,
    // so the round trip must carry each of these unchanged.
    w.db.exec("update fy_khkhb set fyjf=120, ljxhje=360.5, lxdz='北京路1号', qtxx='老客', lxdh='0571-1', "
              "dwzy='教师', email='a@b.c', yxrq='2025-12-31' where fykh='8001'");
    w.db.exec("update fy_khkhb set fyjf=7, kxhje=0.01, csrq='' where fykh='8002'");
    w.db.exec("update fy_khkhb set drq='2021-07-08', bzsm='说明,带逗号' where fykh='8003'");
    const char* const columns =
        "fykh,fyxm,fydj,yhfs,cphm,kxhje,fyjf,ljxhje,lxdz,qtxx,lxdh,csrq,dwzy,email,bzsm,drq";
    // Reads the listed columns for every card but 0000, in card order. drq goes through dbDate so
    // both sides compare dates in the same form.
    auto members = [&] {
        QList<Row> out =
            w.db.rows(QString("select %1 from fy_khkhb where fykh<>'0000' order by fykh").arg(columns));
        for (Row& r : out)
            r["drq"] = dbDate(r.value("drq"));
        return out;
    };
    const QList<Row> before = members();
    ASSERT_EQ(before.size(), 3);

    const QString workbook = QDir(w.home()).filePath("会员.xlsx");
    {
        TFormfykgl list(w.services);
        w.prompt.files << workbook;
        // Exports every card, walk-in included, to the path from the files queue; the scope ends
        // the list window before initialization.
        list.exportMembers(MemberExport::AllMembers);
    }
    ASSERT_TRUE(QFile::exists(workbook));
    // Clearing cards and deposits leaves a single card row.
    InitChoice clear;
    clear.cards = true;
    clear.deposits = true;
    ASSERT_TRUE(initializeData(w.services, clear).ok());
    ASSERT_EQ(w.count("fy_khkhb"), 1);

    const auto table = readImportFile(workbook);
    ASSERT_TRUE(table.ok()) << table.message().toStdString();
    // The mapping is guessed from the exported headings alone, so the export's headings must be
    // ones guessMapping recognises.
    const auto done = importMembers(w.services, table.value(), guessMapping(table->headings), {{}, workbook});
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done->imported, 3);
    // The exported 0000 row is the only refusal, so 3 of 4 rows are imported.
    ASSERT_EQ(done->refused, 1); // the walk-in card stays the system's own
    EXPECT_EQ(done->rows[0].refusal, "0000是无卡客户的卡号，不能导入");

    const QList<Row> after = members();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        for (auto it = before[i].constBegin(); it != before[i].constEnd(); ++it) {
            // Money and points compare as numbers, so 0.01 or 360.5 match even if their text form
            // differs.
            if (it.key() == "kxhje" || it.key() == "fyjf" || it.key() == "ljxhje")
                EXPECT_DOUBLE_EQ(after[i].value(it.key()).toDouble(), it.value().toDouble())
                    << it.key().toStdString();
            else
                EXPECT_EQ(after[i].value(it.key()).toString(), it.value().toString())
                    << it.key().toStdString();
        }
    }
    // The balances are in the deposit records again.
    EXPECT_DOUBLE_EQ(w.scalar("select sum(kxhje) from fy_czb").toDouble(),
                     w.scalar("select sum(kxhje) from fy_khkhb").toDouble());
}

} // namespace
