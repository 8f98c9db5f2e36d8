/*
 * Checks saving, listing and deleting employees, first through the operations and then through the
 * management window and its new-employee dialog. Each test runs on a fresh TestWorld; a world
 * built with true already holds four staff.
 */
#include "basicdata/employee_dialog.h"
#include "basicdata/employee_ops.h"
#include "basicdata/employee_window.h"

#include "support/test_world.h"

#include <QLineEdit>
#include <gtest/gtest.h>

// Saving goes by name. An unknown name inserts a row and derives the pinyin code from the name (陈静
// gives cj). A known name updates the contact fields but keeps the stored code. A code given with
// a new name is stored as given.
TEST(EmployeeOps, SaveByName) {
    TestWorld w;
    EXPECT_EQ(saveEmployee(w.services, {" ", "1", "", "", ""}).message(), "员工姓名不能为空！");
    EXPECT_EQ(w.count("fy_ygb"), 0);

    const auto added = saveEmployee(w.services, {"陈静", "139", "南街", "", ""});
    ASSERT_TRUE(added.ok());
    EXPECT_FALSE(added->updated);
    EXPECT_EQ(w.scalar("select pyzjh from fy_ygb where ygxm='陈静'").toString(), "cj");

    // Same name: contact details change, the stored pinyin code stays even when edited.
    const auto changed = saveEmployee(w.services, {"陈静", "138", "北街", "夜班", "xxx"});
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(changed->updated);
    EXPECT_EQ(changed->message, "修改成功！");
    const Row r = *w.db.row("select * from fy_ygb where ygxm='陈静'");
    EXPECT_EQ(r.value("lxdh").toString(), "138");
    EXPECT_EQ(r.value("bzsm").toString(), "夜班");
    EXPECT_EQ(r.value("pyzjh").toString(), "cj");

    ASSERT_TRUE(saveEmployee(w.services, {"艾米", "", "", "", "am2"}).ok());
    EXPECT_EQ(employeeNames(w.db).value(), (QStringList{"艾米", "陈静"}));
    EXPECT_EQ(w.scalar("select pyzjh from fy_ygb where ygxm='艾米'").toString(), "am2");
}

// Deleting a staff member removes only the fy_ygb row; the fy_xhmxb line naming her keeps the
// name.
TEST(EmployeeOps, DeletingLeavesConsumptionLinesAlone) {
    TestWorld w(true);
    w.db.exec("insert into fy_xhmxb(pzhm,spmc,ygxm) values('XH1','美甲','李娜')");
    ASSERT_TRUE(deleteEmployee(w.services, "李娜").ok());
    EXPECT_EQ(w.count("fy_ygb", "ygxm='李娜'"), 0);
    EXPECT_EQ(w.count("fy_xhmxb", "ygxm='李娜'"), 1);
}

TEST(EmployeeWindow, ListsStaffAndSavesThroughTheDialog) {
    TestWorld w(true);
    TFormyggl form(w.services);
    EXPECT_EQ(form.windowTitle(), "员工管理");
    auto* model = form.list()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "序号");
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "李娜");

    // Saving a new employee leaves the dialog open and not accepted, so the answer returns the
    // dialog's result itself. The list then reloads with the new row fifth, its derived code zx in
    // column 5.
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormxzyg&>(d);
        EXPECT_EQ(dialog.windowTitle(), "新增员工");
        dialog.findChild<QLineEdit*>("ygxm")->setText("赵雪");
        dialog.save();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        return dialog.result();
    };
    form.addEmployee();
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->data(model->index(4, 5)).toString(), "zx");

    w.prompt.answers = {true};
    form.deleteEmployee();
    EXPECT_EQ(w.prompt.last(), "您确定要删除此条记录吗？");
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(w.count("fy_ygb", "ygxm='李娜'"), 0);
}
