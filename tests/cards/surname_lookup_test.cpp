#include "basicdata/employee_ops.h"
#include "basicdata/goods_ops.h"
#include "cards/manage/member_edit_ops.h"
#include "issue_support.h"
#include "members/card_list_ops.h"

#include <gtest/gtest.h>

namespace {

QString storedInitials(TestWorld& w, const QString& table, const QString& where) {
    return w.scalar("select pyzjh from " + table + " where " + where).toString();
}

} // namespace

// A member is found at the counter by the initials of the surname's own reading, from the card
// issue on and after a change of name.
TEST(SurnameInitials, MemberIsFoundAtTheCounterByTheSurnameReading) {
    TestWorld w(true);
    MemberFields f = newMember();
    f.fyxm = "曾丽";
    const auto issued = issueCard(w.services, f, cashPayment(1000));
    ASSERT_TRUE(issued.ok()) << issued.message().toStdString();
    EXPECT_EQ(storedInitials(w, "fy_khkhb", "fykh='9001'"), "zl");
    EXPECT_EQ(storedInitials(w, "fy_czb", "fykh='9001'"), "zl");

    const auto found = findMembers(w.db, "zl");
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->count, 1);
    EXPECT_EQ(found->single->value("fykh").toString(), "9001");
    EXPECT_EQ(findMembers(w.db, "cl")->count, 0);

    auto fields = loadMemberFields(w.db, "9001");
    ASSERT_TRUE(fields.ok());
    MemberFields renamed = fields.value();
    renamed.fyxm = "单军";
    ASSERT_TRUE(updateMember(w.services, renamed).ok());
    EXPECT_EQ(storedInitials(w, "fy_khkhb", "fykh='9001'"), "sj");
    EXPECT_EQ(findMembers(w.db, "sj")->count, 1);
}

// Employees are people too; goods keep each character's common reading.
TEST(SurnameInitials, EmployeesTakeTheSurnameReadingGoodsDoNot) {
    TestWorld w(true);
    ASSERT_TRUE(saveEmployee(w.services, {"翟敏", "", "", "", ""}).ok());
    EXPECT_EQ(storedInitials(w, "fy_ygb", "ygxm='翟敏'"), "zm");
    // A code typed by the operator stays as typed.
    ASSERT_TRUE(saveEmployee(w.services, {"单芳", "", "", "", "df"}).ok());
    EXPECT_EQ(storedInitials(w, "fy_ygb", "ygxm='单芳'"), "df");

    ASSERT_TRUE(saveGoods(w.services, {"产品类", "曾氏精华", "瓶", "", "", "", "是", "", "C9", ""}).ok());
    EXPECT_EQ(storedInitials(w, "fy_spmcszb", "spmc='曾氏精华'"), "csjh");
}
