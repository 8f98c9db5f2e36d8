/*
 * Tests the database side of card issuing and member editing. The areas covered are pending count
 * items in fy_csxhxmb, member events, the layout of the card voucher, and writing edited member
 * fields back to fy_khkhb. Each test builds its own TestWorld(true), whose demo data supplies
 * members 8001 and 8002, levels, schemes and packages. Results are checked directly with SQL.
 * Refusal tests compare the exact message returned and then confirm nothing was written, so the
 * order of the checks inside each operation is part of what they pin down.
 */
#include "cards/issue/card_voucher.h"
#include "cards/issue/count_item_ops.h"
#include "cards/manage/member_edit_ops.h"
#include "core/money.h"
#include "core/session.h"
#include "issue_support.h"
#include "members/card_list_ops.h"
#include "members/member_event_ops.h"
#include "platform/password_hash.h"

#include <gtest/gtest.h>

namespace {

// Returns the pending row for a service name, or an empty Row when there is none, so a missing row
// shows up as failed field checks rather than a crash.
Row pendingRow(TestWorld& w, const QString& service) {
    return w.db.row("select * from fy_csxhxmb where fwmc=:s", {{":s", service}}).value_or(Row());
}

} // namespace

// Saving the same service for the same card a second time replaces kycs and bcjf instead of adding
// to them (10/500 becomes 4/200), reports Changed instead of Added, and still leaves a single row.
TEST(PendingCountItems, SingleServiceAgainReplacesCountAndAmount) {
    TestWorld w(true);
    const auto first = saveCountItem(w.services, {"9001", "李四", "面部护理", "服务类", "10", "500"});
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value(), CountItemChange::Added);
    const auto second = saveCountItem(w.services, {"9001", "李四", "面部护理", "服务类", "4", "200"});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), CountItemChange::Changed);
    EXPECT_EQ(w.count("fy_csxhxmb"), 1);
    const Row r = pendingRow(w, "面部护理");
    EXPECT_DOUBLE_EQ(r["kycs"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(r["bcjf"].toDouble(), 200);
    // pyzjh is derived from the service name by the save; it is never part of the entry.
    EXPECT_EQ(r["pyzjh"].toString(), "mbhl");
    EXPECT_EQ(r["sslb"].toString(), "服务类");
    EXPECT_EQ(dbDate(r["jfrq"]), QDate(2024, 3, 5));
    // Only the start of jylsh is fixed by the test, so startsWith is used rather than equality.
    EXPECT_TRUE(r["jylsh"].toString().startsWith("CS240305001"));
}

// A package adds its counts and amounts onto a service already pending, so 面部护理 goes from 2/100 to
// 2+10=12 and 100+1000=1100. Its other service, 深层清洁, arrives as a new row of 5/400.
TEST(PendingCountItems, PackageAddsToAPendingServiceAndAddsTheOthers) {
    TestWorld w(true);
    ASSERT_TRUE(saveCountItem(w.services, {"9001", "李四", "面部护理", "服务类", "2", "100"}).ok());
    ASSERT_TRUE(addPackage(w.services, "9001", "李四", "美颜套餐").ok()); // 面部护理 10/1000, 深层清洁 5/400
    EXPECT_EQ(w.count("fy_csxhxmb"), 2);
    const Row face = pendingRow(w, "面部护理");
    EXPECT_DOUBLE_EQ(face["kycs"].toDouble(), 12);
    EXPECT_DOUBLE_EQ(face["bcjf"].toDouble(), 1100);
    // The package merge overwrites sslb with an empty value, even though the single save above had
    // set it.
    EXPECT_EQ(face["sslb"].toString(), "");
    const Row clean = pendingRow(w, "深层清洁");
    EXPECT_DOUBLE_EQ(clean["kycs"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(clean["bcjf"].toDouble(), 400);
    EXPECT_EQ(clean["fykh"].toString(), "9001");
    // The same package twice adds again.
    ASSERT_TRUE(addPackage(w.services, "9001", "李四", "美颜套餐").ok());
    // A second package adds again rather than replacing, so 5+5=10, unlike the single-service save
    // in the first test.
    EXPECT_DOUBLE_EQ(pendingRow(w, "深层清洁")["kycs"].toDouble(), 10);
}

// Each case leaves one required field empty or malformed, and the message of the first failing
// check is what comes back. The category is empty in every case, so it is not among the checked
// fields.
TEST(PendingCountItems, RefusalsInOrder) {
    TestWorld w(true);
    struct Case {
        CountItemEntry entry;
        const char* message;
    };
    const std::vector<Case> cases{
        {{"", "李四", "面部护理", "", "1", "1"}, "会员卡号不能为空！"},
        {{"9001", "李四", "", "", "1", "1"}, "服务名称不能为空！"},
        {{"9001", "李四", "面部护理", "", "", "1"}, "可用次数不能为空！"},
        {{"9001", "李四", "面部护理", "", "1", ""}, "本次交费不能为空！"},
        {{"9001", "李四", "面部护理", "", "1.1.1", "1"}, "可用次数不是有效的数字：1.1.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveCountItem(w.services, c.entry).message(), QString::fromUtf8(c.message));
    // The package name is checked for emptiness before it is looked up, and an unknown name gets
    // its own message.
    EXPECT_EQ(addPackage(w.services, "9001", "李四", "").message(), "套餐名称不能为空！");
    EXPECT_EQ(addPackage(w.services, "9001", "李四", "没有的套餐").message(), "没有找到此套餐名称");
    // None of the refused calls above may have written a pending row.
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
}

TEST(PendingCountItems, ListIsPrivateToTheConnection) {
    TestWorld w(true);
    addPending(w, "9001", "面部护理", "1", "1");
    // A second counter on the same store.
    Database other("issue_other");
    QString error;
    ASSERT_TRUE(w.openAnotherConnection(other, &error)) << error.toStdString();
    // fy_ygb is shared, so a row written through w.db becoming visible through other proves both
    // connections reach the same store.
    w.db.exec("insert into fy_ygb(ygxm) values('甲')");
    ASSERT_EQ(other.scalar("select count(*) from fy_ygb where ygxm='甲'").toInt(), 1);
    // Each sees only the items it is selling.
    EXPECT_EQ(other.scalar("select count(*) from fy_csxhxmb").toInt(), 0);
    other.exec("insert into fy_csxhxmb(fykh,fwmc,kycs) values('9002','足疗',3)");
    EXPECT_EQ(other.scalar("select count(*) from fy_csxhxmb").toInt(), 1);
    EXPECT_EQ(w.count("fy_csxhxmb"), 1);
    EXPECT_EQ(w.count("fy_csxhxmb", "fykh='9001'"), 1);
}

// Events are keyed by card and event name. A second save for 9001 with the same name updates the
// date and remark of the one row and returns Changed.
TEST(MemberEvents, SavedByNameAndNewNamesJoinTheList) {
    TestWorld w(true);
    // Baseline size of the name list from the demo data, so the checks below count only the name
    // this test adds.
    const int names = eventNames(w.db).value().size();
    auto saved = saveMemberEvent(w.services, {"9001", "李四", "术后复查", "2024-04-01", "第一次"});
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    EXPECT_EQ(saved.value(), EventSaved::Added);
    saved = saveMemberEvent(w.services, {"9001", "李四", "术后复查", "2024-05-01", "改期"});
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), EventSaved::Changed);
    const QList<Row> rows = memberEvents(w.db, "9001");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(dbDate(rows[0]["dqrq"]), QDate(2024, 5, 1));
    EXPECT_EQ(rows[0]["bzsm"].toString(), "改期");
    EXPECT_EQ(rows[0]["pyzjh"].toString(), "shfc");
    // A name not seen before is appended at the end of the list.
    EXPECT_EQ(eventNames(w.db).value().size(), names + 1);
    EXPECT_EQ(eventNames(w.db).value().last(), "术后复查");
    // Another member with the same name adds a row, and the name is not listed twice.
    ASSERT_TRUE(saveMemberEvent(w.services, {"9002", "王", "术后复查", "2024-04-01", ""}).ok());
    // The same name for card 9002 makes a second event row, yet the name list stays at names + 1.
    EXPECT_EQ(w.count("fy_fydqtsxmb", "sjmc='术后复查'"), 2);
    EXPECT_EQ(eventNames(w.db).value().size(), names + 1);

    // Deletes by the iid read after the update. It still names the same row because the second
    // save changed that row in place.
    EXPECT_TRUE(deleteMemberEvent(w.db, rows[0]["iid"].toLongLong()).ok());
    EXPECT_TRUE(memberEvents(w.db, "9001").isEmpty());
}

// The card number is checked first even when the name is empty too. A missing date is reported
// while the event name is present, and a name made only of spaces counts as empty.
TEST(MemberEvents, Refusals) {
    TestWorld w(true);
    EXPECT_EQ(saveMemberEvent(w.services, {"", "", "术后复查", "2024-04-01", ""}).message(),
              "会员卡号不能为空！");
    EXPECT_EQ(saveMemberEvent(w.services, {"9001", "", "术后复查", "", ""}).message(), "到期时间不能为空");
    EXPECT_EQ(saveMemberEvent(w.services, {"9001", "", "  ", "2024-04-01", ""}).message(),
              "事件名称不能为空！");
    EXPECT_EQ(w.count("fy_fydqtsxmb", "fykh='9001'"), 0);
}

// The voucher is a single B5 portrait page whose left margin comes from session.receiptLeftMargin.
// The shop heading and phone on it are taken from the session.
TEST(CardVoucher, PageCarriesTheAmountsInCapitalsAndTheShopHeading) {
    TestWorld w(true);
    w.session.shopName = "沐岚美容旗舰店";
    w.session.shopPhone = "电话：123";
    w.session.receiptLeftMargin = 7;
    const ReportDocument doc = cardVoucher(w.session, {"9001", "李四", "2024-03-05", 1000, 1200, 500});
    EXPECT_EQ(doc.pageSize.id(), QPageSize::B5);
    EXPECT_EQ(doc.orientation, QPageLayout::Portrait);
    ASSERT_TRUE(doc.leftMarginMm.has_value());
    EXPECT_DOUBLE_EQ(*doc.leftMarginMm, 7);
    const ReportLayout layout = layoutReport(doc);
    ASSERT_EQ(layout.pageCount(), 1);
    const QStringList texts = layout.pageTexts(0);
    for (const char* t : {"沐岚美容旗舰店", "卡号", "9001", "姓名", "李四", "日期:", "2024-03-05",
                          "经办人:", "admin", "充值金额:", "1000.00", "壹仟元整", "余额:", "1200.00",
                          "壹仟贰佰元整", "计次收费：", "500.00", "签名", "电话：123"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // Both amounts carry a "(大写)" label, and each capitals text comes after its amount label in
    // page order: 1000 as 壹仟元整 and 1200 as 壹仟贰佰元整.
    EXPECT_EQ(texts.count("(大写)"), 2);
    // The capitals sit under their "(大写)".
    EXPECT_LT(texts.indexOf("充值金额:"), texts.indexOf("壹仟元整"));
    EXPECT_LT(texts.indexOf("余额:"), texts.indexOf("壹仟贰佰元整"));
}

// With a zero count charge the count-charge label is left off, and a zero amount in capitals comes
// out as the bare 元整.
TEST(CardVoucher, NoCountChargeLeavesItsLineEmpty) {
    TestWorld w(true);
    const QStringList texts =
        layoutReport(cardVoucher(w.session, {"9001", "李四", "2024-03-05", 0, 0, 0})).pageTexts(0);
    EXPECT_FALSE(texts.contains("计次收费："));
    EXPECT_TRUE(texts.contains("元整"));
}

// Member 8001 first gets a stored hash of "1234", so the test can show that an update with empty
// password fields leaves that hash verifiable.
TEST(MemberEdit, WritesDetailsBackAndKeepsThePasswordWhenFieldsAreEmpty) {
    TestWorld w(true);
    w.db.exec("update fy_khkhb set fymm=:m where fykh='8001'", {{":m", hashPassword("1234")}});
    auto loaded = loadMemberFields(w.db, "8001");
    ASSERT_TRUE(loaded.ok());
    MemberFields f = loaded.value();
    EXPECT_EQ(f.fyxm, "张三");
    // Loading never fills the password field; the stored hash is only checked through
    // verifyPassword.
    EXPECT_TRUE(f.password.isEmpty());
    f.fyxm = "张三丰";
    f.fydj = "钻石卡";
    f.yhfs = "消费满千返五十";
    f.hasValidity = true;
    f.yxrq = "2025-12-31";
    f.bzsm = "老客户";
    f.cphm = "13811112222";
    f.csrq = "12-01";
    f.email = "z@x.cn";
    f.lxdz = "南京路";
    f.ckje = "99999"; // read-only on screen; never written back
    f.kxhje = "99999";
    f.fyjf = "99999";
    f.drq = "2000-01-01";
    const auto saved = updateMember(w.services, f);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    const Row r = *w.db.row("select * from fy_khkhb where fykh='8001'");
    EXPECT_EQ(r["fyxm"].toString(), "张三丰");
    // pyzjh is recomputed from the new name by the update.
    EXPECT_EQ(r["pyzjh"].toString(), "zsf");
    EXPECT_EQ(r["fydj"].toString(), "钻石卡");
    // fyzk is not taken from the form but looked up in fy_zzszb by the new level; yhfssm is
    // likewise looked up in fy_yhfsszb by the scheme name.
    EXPECT_DOUBLE_EQ(r["fyzk"].toDouble(),
                     w.scalar("select fwzk from fy_zzszb where jbmc='钻石卡'").toDouble());
    EXPECT_EQ(r["yhfs"].toString(), "消费满千返五十");
    EXPECT_EQ(r["yhfssm"].toString(),
              w.scalar("select yhsm from fy_yhfsszb where yhmc='消费满千返五十'").toString());
    EXPECT_EQ(dbDate(r["yxrq"]), QDate(2025, 12, 31));
    EXPECT_EQ(r["bzsm"].toString(), "老客户");
    EXPECT_EQ(r["cphm"].toString(), "13811112222");
    EXPECT_EQ(r["csrq"].toString(), "12-01");
    EXPECT_EQ(r["email"].toString(), "z@x.cn");
    EXPECT_EQ(r["lxdz"].toString(), "南京路");
    // ckje and kxhje keep 8001's demo values of 1000 and 1200 despite the 99999 set above, and
    // fyjf and drq are left alone as well.
    EXPECT_DOUBLE_EQ(r["ckje"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(r["kxhje"].toDouble(), 1200);
    EXPECT_NE(r["fyjf"].toDouble(), 99999);
    EXPECT_NE(dbDate(r["drq"]), QDate(2000, 1, 1));
    EXPECT_TRUE(verifyPassword(r["fymm"].toString(), "1234"));
}

// A new password needs a matching confirmation; one filled and one empty is refused with a
// message.
TEST(MemberEdit, PasswordChangesOnlyWhenBothFieldsAgree) {
    TestWorld w(true);
    MemberFields f = loadMemberFields(w.db, "8002").value();
    f.password = "4321";
    f.confirmation = "";
    EXPECT_EQ(updateMember(w.services, f).message(), "会员密码和确认密码不能为空！");
    f.confirmation = "4321";
    ASSERT_TRUE(updateMember(w.services, f).ok());
    EXPECT_TRUE(verifyPassword(w.scalar("select fymm from fy_khkhb where fykh='8002'").toString(), "4321"));

    // Clearing is a deliberate choice: empty fields alone never drop the password.
    f.password = f.confirmation = "";
    ASSERT_TRUE(updateMember(w.services, f).ok());
    EXPECT_TRUE(verifyPassword(w.scalar("select fymm from fy_khkhb where fykh='8002'").toString(), "4321"));
    // With clearPassword set, fymm becomes the empty string, which memberNeedsPassword reads as no
    // password needed.
    f.clearPassword = true;
    ASSERT_TRUE(updateMember(w.services, f).ok());
    EXPECT_EQ(w.scalar("select fymm from fy_khkhb where fykh='8002'").toString(), "");
    EXPECT_FALSE(memberNeedsPassword(w.db, "8002").value());
}

// Each copy of f changes one field against a valid base. An unknown level gets the same message as
// an empty one, and a card that does not exist is caught by the update itself.
TEST(MemberEdit, RefusalsWriteNothing) {
    TestWorld w(true);
    MemberFields f = loadMemberFields(w.db, "8001").value();
    f.fyxm = "改了";
    MemberFields noLevel = f;
    noLevel.fydj = "";
    MemberFields unknownLevel = f;
    unknownLevel.fydj = "银卡";
    MemberFields badDate = f;
    badDate.hasValidity = true;
    badDate.yxrq = "2025-13-01";
    MemberFields gone = f;
    gone.fykh = "7777";
    MemberFields badBirthday = f;
    badBirthday.csrq = "02-30";
    for (const auto& [fields, message] :
         std::vector<std::pair<MemberFields, QString>>{{noLevel, "会员等级不能为空！"},
                                                       {unknownLevel, "会员等级不能为空！"},
                                                       {badDate, "有效日期不是有效的日期：2025-13-01"},
                                                       {gone, "没有找到此会员卡号！"},
                                                       {badBirthday, "生日格式不对，格式如下：月-日 03-20"}})
        EXPECT_EQ(updateMember(w.services, fields).message(), message);
    // The name change that every copy carried never reached the row, so no refused update wrote
    // anything.
    EXPECT_EQ(w.scalar("select fyxm from fy_khkhb where fykh='8001'").toString(), "张三");
    EXPECT_FALSE(loadMemberFields(w.db, "7777").ok());
}
