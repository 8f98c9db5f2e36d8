/*
 * Tests packages stored as lines of fy_tcb, each line giving a package name, a service, a count
 * and an amount. savePackageLine checks and appends a line, packageNames and packageLines read
 * lines back, and deletion works either on a whole package or on one service within a package. A
 * name stays listed only while at least one of its lines exists. The pickers TFormcsfwmx and
 * TFormxztc and the TFormtcb window are driven through dialog and prompt answers scripted on
 * TestWorld.
 */
#include "basicdata/package_ops.h"
#include "basicdata/package_picker.h"
#include "basicdata/package_window.h"
#include "basicdata/service_picker.h"

#include "support/test_world.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

TEST(PackageOps, SaveRefusesIncompleteOrUnreadableLines) {
    TestWorld w;
    struct Case {
        PackageLineRequest request;
        QString message;
        QString field;
    };
    // A kycs of one space counts as empty. For kycs and jfje, the same field is named whether the
    // text is empty or cannot be parsed.
    const QList<Case> cases = {
        {{"", "美甲", "3", "100"}, "套餐名称不能为空！", "tcmc"},
        {{"套", "", "3", "100"}, "服务项目名称不能为空！", "fwxm"},
        {{"套", "美甲", " ", "100"}, "可用次数不能为空！", "kycs"},
        {{"套", "美甲", "3", ""}, "金额不能为空！", "jfje"},
        {{"套", "美甲", "1.2.3", "100"}, "可用次数不是有效的数字！", "kycs"},
        {{"套", "美甲", "3", "1..0"}, "金额不是有效的数字！", "jfje"},
    };
    for (const Case& c : cases) {
        const auto out = savePackageLine(w.db, c.request);
        ASSERT_FALSE(out.ok()) << c.message.toStdString();
        EXPECT_EQ(out.message(), c.message);
        EXPECT_EQ(out.field(), c.field);
    }
    EXPECT_EQ(w.count("fy_tcb"), 0);
}

TEST(PackageOps, LinesAccumulateUnderOneNameAndDeleteByService) {
    TestWorld w;
    // Saving 美甲 a second time under 周卡 adds a third line instead of updating the first; lines[1]
    // is 修眉, the second line saved.
    for (const PackageLineRequest& r :
         {PackageLineRequest{"周卡", "美甲", "3", "150"}, PackageLineRequest{"周卡", "修眉", "2", "50.5"},
          PackageLineRequest{"周卡", "美甲", "1", "40"}})
        ASSERT_TRUE(savePackageLine(w.db, r).ok());
    EXPECT_EQ(packageNames(w.db).value(), QStringList{"周卡"});
    const QList<PackageLine> lines = packageLines(w.db, "周卡").value();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].fwxm, "修眉");
    // kycs and jfje come back as numbers, and 50.5 keeps its fraction.
    EXPECT_DOUBLE_EQ(lines[1].kycs, 2);
    EXPECT_DOUBLE_EQ(lines[1].jfje, 50.5);

    // Both lines of the same service go together; the package stays while a line remains.
    ASSERT_TRUE(deletePackageLine(w.db, "周卡", "美甲").ok());
    EXPECT_EQ(packageLines(w.db, "周卡").value().size(), 1);
    EXPECT_EQ(packageNames(w.db).value(), QStringList{"周卡"});
    ASSERT_TRUE(deletePackageLine(w.db, "周卡", "修眉").ok());
    EXPECT_TRUE(packageNames(w.db).value().isEmpty());
}

TEST(PackageOps, DeletingAPackageLeavesTheOthers) {
    TestWorld w(true);
    // The question builders only format text; deletePackage then removes every line of 美颜套餐 and
    // leaves 放松套餐 alone.
    EXPECT_EQ(deletePackageQuestion("美颜套餐"), "您确定要删除套餐名称为：美颜套餐的记录吗？");
    EXPECT_EQ(deletePackageLineQuestion("面部护理"), "您确定要删除服务项目名称为：面部护理的记录吗？");
    ASSERT_TRUE(deletePackage(w.db, "美颜套餐").ok());
    EXPECT_EQ(packageNames(w.db).value(), QStringList{"放松套餐"});
    EXPECT_EQ(packageLines(w.db, "美颜套餐").value().size(), 0);
}

TEST(ServicePicker, ListsOnlyServicesAndHandsOverTheCurrentRow) {
    TestWorld w(true);
    w.db.exec(
        "insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,spbh) values('服务类 ','空格类别','kglb','次','X')");
    TFormcsfwmx picker(w.services);
    EXPECT_EQ(picker.objectName(), "TFormcsfwmx");
    EXPECT_EQ(picker.windowTitle(), "次数项目");
    ASSERT_EQ(picker.grid()->model()->rowCount(), 6);
    EXPECT_EQ(picker.grid()->model()->headerData(0, Qt::Horizontal).toString(), "服务名称");
    // The first row is current when the picker opens, so a service is available without any
    // selection.
    EXPECT_TRUE(picker.hasService());
    EXPECT_EQ(picker.serviceName(), "面部护理");
    picker.setCurrentRow(2);
    EXPECT_EQ(picker.serviceName(), "精油按摩");
    EXPECT_EQ(picker.category(), "服务类");
}

TEST(Pickers, ButtonsAndKeysCloseWithTheirAnswers) {
    TestWorld w(true);
    TFormcsfwmx services(w.services);
    // Enter in the services grid accepts. In the package picker, 取消 rejects and 选择 accepts with
    // the first name, 放松套餐, as the current one.
    QTest::keyClick(services.grid(), Qt::Key_Return);
    EXPECT_EQ(services.result(), QDialog::Accepted);

    TFormxztc packages(w.services);
    for (QPushButton* b : packages.findChildren<QPushButton*>()) {
        if (b->text() == "取消") b->click();
    }
    EXPECT_EQ(packages.result(), QDialog::Rejected);
    for (QPushButton* b : packages.findChildren<QPushButton*>()) {
        if (b->text() == "选择") b->click();
    }
    EXPECT_EQ(packages.result(), QDialog::Accepted);
    EXPECT_EQ(packages.packageName(), "放松套餐");
}

TEST(PackagePicker, ShowsLinesOfTheCurrentNameAndForgetsEmptiedPackages) {
    TestWorld w(true);
    {
        TFormxztc picker(w.services);
        EXPECT_EQ(picker.windowTitle(), "选择套餐");
        EXPECT_EQ(picker.names(), (QStringList{"放松套餐", "美颜套餐"}));
        ASSERT_TRUE(picker.selectPackage("美颜套餐"));
        EXPECT_EQ(picker.packageName(), "美颜套餐");
        EXPECT_EQ(picker.lineGrid()->model()->rowCount(), 2);
        EXPECT_EQ(picker.lines().value().size(), 2);
    }
    // Removing the only line of 放松套餐 removes the package, so a new picker neither lists nor
    // selects it.
    ASSERT_TRUE(deletePackageLine(w.db, "放松套餐", "精油按摩").ok());
    TFormxztc picker(w.services);
    EXPECT_EQ(picker.names(), QStringList{"美颜套餐"});
    EXPECT_FALSE(picker.selectPackage("放松套餐"));
}

TEST(PackageWindow, ShowsPackagesAndSavesLinesThroughThePicker) {
    TestWorld w(true);
    TFormtcb form(w.services);
    EXPECT_EQ(form.objectName(), "TFormtcb");
    EXPECT_EQ(form.windowTitle(), "套餐设置");
    auto* names = form.names()->model();
    EXPECT_EQ(names->headerData(0, Qt::Horizontal).toString(), "序号");
    ASSERT_EQ(names->rowCount(), 2);
    EXPECT_EQ(names->data(names->index(0, 1)).toString(), "放松套餐");
    EXPECT_EQ(form.lines()->count(), 1);

    // The picker closed with "返回" still hands over its current service.
    w.dialogs.answer = [](QDialog& d) {
        static_cast<TFormcsfwmx&>(d).setCurrentRow(3);
        d.reject();
        return int(QDialog::Rejected);
    };
    form.field("tcmc")->setText("新套餐");
    form.pickService();
    EXPECT_EQ(form.field("fwxm")->text(), "美甲");
    EXPECT_EQ(form.chosenCategory(), "服务类");

    form.field("kycs")->setText("4");
    // A refused save keeps what was typed. A successful save keeps tcmc so that further lines go
    // under the same package, clears fwxm, and moves the name list to the new package.
    form.save();
    EXPECT_EQ(w.prompt.last(), "金额不能为空！");
    EXPECT_EQ(form.field("kycs")->text(), "4"); // refused: nothing cleared
    form.field("jfje")->setText("200");
    form.save();
    EXPECT_EQ(w.count("fy_tcb", "tcmc= :t", {{":t", "新套餐"}}), 1);
    EXPECT_EQ(form.field("tcmc")->text(), "新套餐");
    EXPECT_TRUE(form.field("fwxm")->text().isEmpty());
    EXPECT_EQ(form.names()->current().value("tcmc").toString(), "新套餐");
    // The new package has a single line so far.
    EXPECT_EQ(form.lines()->count(), 1);

    // Deleting the whole package removes its line and returns the name list to the two seeded
    // packages.
    w.prompt.answers = {true};
    form.deletePackage();
    EXPECT_EQ(w.prompt.last(), "您确定要删除套餐名称为：新套餐的记录吗？");
    EXPECT_EQ(w.count("fy_tcb", "tcmc= :t", {{":t", "新套餐"}}), 0);
    EXPECT_EQ(names->rowCount(), 2);
}

TEST(PackageWindow, EnterOrderAndDeletingLines) {
    TestWorld w(true);
    TFormtcb form(w.services);
    const QStringList order{"tcmc", "fwxm", "kycs", "jfje"};
    // Enter in each field except the last moves focus to the next one in the order tcmc, fwxm,
    // kycs, jfje.
    for (int i = 0; i + 1 < order.size(); ++i) {
        emit form.field(order.at(i))->returnPressed();
        EXPECT_EQ(form.focusWidget(), form.field(order.at(i + 1))) << order.at(i).toStdString();
    }

    // A line goes with every twin of the same service; the package stays while lines remain.
    const QList<Row> beauty = w.db.rows("select * from fy_tcb where tcmc='美颜套餐'");
    ASSERT_EQ(beauty.size(), 2);
    const QString twin = beauty.first().value("fwxm").toString();
    // A second line for a service already in 美颜套餐 makes twins, three lines in all.
    ASSERT_TRUE(savePackageLine(w.db, {"美颜套餐", twin, "1", "10"}).ok());
    form.names()->reload();
    ASSERT_TRUE(form.names()->moveTo("tcmc", "美颜套餐"));
    ASSERT_EQ(form.lines()->count(), 3);
    ASSERT_TRUE(form.lines()->moveTo("fwxm", twin));
    // A no answer leaves all three lines; a yes then removes both twins of that service together.
    w.prompt.answers = {false};
    form.deleteLine();
    EXPECT_EQ(w.prompt.last(), "您确定要删除服务项目名称为：" + twin + "的记录吗？");
    EXPECT_EQ(w.count("fy_tcb", "tcmc='美颜套餐'"), 3);
    w.prompt.answers = {true};
    form.deleteLine();
    EXPECT_EQ(w.count("fy_tcb", "tcmc='美颜套餐'"), 1);
    EXPECT_EQ(form.names()->current().value("tcmc").toString(), "美颜套餐");
    EXPECT_EQ(form.lines()->count(), 1);

    // Its last line gone, the package leaves the name list.
    w.prompt.answers = {true};
    // The remaining line is current after the reload, so a third delete removes it, and the name
    // list falls back to 放松套餐.
    form.deleteLine();
    EXPECT_EQ(w.count("fy_tcb", "tcmc='美颜套餐'"), 0);
    EXPECT_EQ(form.names()->count(), 1);
    EXPECT_EQ(form.names()->current().value("tcmc").toString(), "放松套餐");
}
