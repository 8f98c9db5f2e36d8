/*
 * Tests the level and scheme rules underneath the dialogs, then the TFormfyksz window that lists
 * both. saveLevel and saveScheme check a request and either refuse with a message plus the field
 * to focus, or insert a new name or update an existing one. The default rows 无卡客户 and 无优惠 are
 * refused both for change and for delete. levelForEdit and schemeForEdit turn stored rows back
 * into request text. The window drives TFormxzjb and TFormxzyfzl dialogs whose results come from
 * w.dialogs.answer, and its confirmations are answered from w.prompt.answers.
 */
#include "basicdata/level_dialog.h"
#include "basicdata/levels_ops.h"
#include "basicdata/levels_window.h"
#include "basicdata/scheme_dialog.h"

#include "support/test_world.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {
// Looks the row up by name through a bound parameter; an absent name gives an empty Row instead of
// failing.
Row levelRow(TestWorld& w, const QString& name) {
    return w.db.row("select * from fy_zzszb where jbmc= :n", {{":n", name}}).value_or(Row());
}
Row schemeRow(TestWorld& w, const QString& name) {
    return w.db.row("select * from fy_yhfsszb where yhmc= :n", {{":n", name}}).value_or(Row());
}
} // namespace

TEST(LevelOps, SaveRefusals) {
    TestWorld w;
    struct Case {
        LevelRequest request;
        QString message;
        QString field;
    };
    // Each request has a single fault; the expected field is the one to focus, and it is empty for
    // the protected default row. The last case has a valid jfstart of 0 and an unparsable jfend,
    // and the interval message names jfend.
    const QList<Case> cases = {
        {{"", "0.9", "1", "", ""}, "会员卡级别不能为空！", "jbmc"},
        {{"银卡", "", "1", "", ""}, "服务折扣不能为空！", "fwzk"},
        {{"银卡", "0.9", "", "", ""}, "产品折扣不能为空！", "cpzk"},
        {{"无卡客户", "0.5", "0.5", "", ""}, "系统默认值，不能修改！", ""},
        {{"银卡", "1.2.3", "1", "", ""}, "服务折扣不是有效的数字！", "fwzk"},
        {{"银卡", "0.9", "1", "0", "9.9.9"}, "积分区间不是有效的数字！", "jfend"},
    };
    for (const Case& c : cases) {
        const auto out = saveLevel(w.services, c.request);
        ASSERT_FALSE(out.ok()) << c.message.toStdString();
        EXPECT_EQ(out.message(), c.message);
        EXPECT_EQ(out.field(), c.field);
    }
    // All cases were refused: only the default row is left, and its fwzk is still 1 despite the
    // attempted 0.5.
    EXPECT_EQ(w.count("fy_zzszb"), 1);
    EXPECT_DOUBLE_EQ(levelRow(w, "无卡客户").value("fwzk").toDouble(), 1);
}

TEST(LevelOps, NewNameInsertsExistingNameUpdates) {
    TestWorld w;
    // Empty interval texts are stored as 0, and a first save reports updated false with no
    // message.
    const auto added = saveLevel(w.services, {"银卡", "0.9", "0.95", "", ""});
    ASSERT_TRUE(added.ok());
    EXPECT_FALSE(added->updated);
    EXPECT_TRUE(added->message.isEmpty());
    Row r = levelRow(w, "银卡");
    EXPECT_DOUBLE_EQ(r.value("fwzk").toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(r.value("jfstart").toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value("jfend").toDouble(), 0);

    // Saving under an existing name updates that row in place instead of adding a second one.
    const auto changed = saveLevel(w.services, {"银卡", "0.8", "1", "100", "200"});
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(changed->updated);
    EXPECT_EQ(changed->message, "修改成功！");
    EXPECT_EQ(w.count("fy_zzszb", "jbmc= :n", {{":n", "银卡"}}), 1);
    r = levelRow(w, "银卡");
    EXPECT_DOUBLE_EQ(r.value("fwzk").toDouble(), 0.8);
    EXPECT_DOUBLE_EQ(r.value("jfend").toDouble(), 200);
    // levelForEdit renders the stored number 100 back as the text "100".
    EXPECT_EQ(levelForEdit(r).jfstart, "100");

    // Deleting the default row gives the same protection message as changing it.
    // deleteLevelQuestion takes no database, so it only builds the confirmation text.
    EXPECT_EQ(deleteLevel(w.services, "无卡客户").message(), "系统默认值，不能修改！");
    EXPECT_EQ(deleteLevelQuestion("银卡"), "您确定要删除会员卡级别为：银卡记录吗？");
    ASSERT_TRUE(deleteLevel(w.services, "银卡").ok());
    EXPECT_EQ(w.count("fy_zzszb"), 1);
}

TEST(SchemeOps, SaveRefusals) {
    TestWorld w;
    struct Case {
        SchemeRequest request;
        QString message;
        QString field;
    };
    // 无优惠 is refused both as a kind and, in the last case, as a name. For the conversion kind,
    // ljxhje must be present, non-zero and at least 1, so -100 fails with the same message as 0.4.
    const QList<Case> cases = {
        {{"甲", "", "1", "0", "0"}, "优惠种类不对或来能为空！", "yhzl"},
        {{"甲", "无优惠", "1", "0", "0"}, "优惠种类不对或来能为空！", "yhzl"},
        {{"", "存款优惠", "1", "0", "0"}, "优惠名称不能为空！", "yhmc"},
        {{"甲", "存款优惠", "", "0", "0"}, "存款比例不能为空！", "ckyhl"},
        {{"甲", "存款优惠", "1.2.3", "0", "0"}, "存款比例不是有效的数字！", "ckyhl"},
        {{"甲", "消费金额转现金", "1", "", "50"}, "累计消费不能为空！", "ljxhje"},
        {{"甲", "消费金额转现金", "1", "0", "50"}, "累计消费不能设置为零", "ljxhje"},
        // A threshold that rounds to nothing would divide the conversion by zero.
        {{"甲", "消费金额转现金", "1", "0.4", "50"}, "累计消费必须不小于1！", "ljxhje"},
        {{"甲", "消费金额转现金", "1", "-100", "50"}, "累计消费必须不小于1！", "ljxhje"},
        {{"甲", "消费金额转现金", "1", "1000", ""}, "转换金额不能为空！", "zhje"},
        {{"甲", "消费金额转现金", "1", "1000", "5.0.0"}, "转换金额不是有效的数字！", "zhje"},
        {{"无优惠", "存款优惠", "1.5", "0", "0"}, "系统默认值，不能修改！", ""},
    };
    for (const Case& c : cases) {
        const auto out = saveScheme(w.services, c.request);
        ASSERT_FALSE(out.ok()) << c.message.toStdString();
        EXPECT_EQ(out.message(), c.message);
        EXPECT_EQ(out.field(), c.field);
    }
    // Only the default 无优惠 row remains after all the refusals.
    EXPECT_EQ(w.count("fy_yhfsszb"), 1);
}

TEST(SchemeOps, DescriptionsKindsAndStoredNumbers) {
    TestWorld w;
    struct Case {
        SchemeRequest request;
        QString kind, description;
        double ratio, threshold, amount;
    };
    // A deposit offer stores zero threshold and amount whatever was typed (500 and 9 here), and a
    // ratio of 1.0 is stored under the kind 无优惠. A conversion offer stores ratio 1 whatever was
    // typed (3 here). Descriptions are built from the typed text: 1.2 gives 可消费金额=所付金额X1.2, and
    // 1000 with 50 gives 累计消费 1000转换金额50.
    const QList<Case> cases = {
        {{"送两成", "存款优惠", "1.2", "500", "9"}, "存款优惠", "可消费金额=所付金额X1.2", 1.2, 0, 0},
        {{"原价", "存款优惠", "1.0", "0", "0"}, "无优惠", "可消费金额=所付金额X1.0", 1, 0, 0},
        {{"返现", "消费金额转现金", "3", "1000", "50"},
         "消费金额转现金",
         "累计消费 1000转换金额50",
         1,
         1000,
         50},
    };
    for (const Case& c : cases) {
        const auto out = saveScheme(w.services, c.request);
        ASSERT_TRUE(out.ok()) << out.message().toStdString();
        EXPECT_FALSE(out->updated);
        const Row r = schemeRow(w, c.request.yhmc);
        EXPECT_EQ(r.value("yhzl").toString(), c.kind);
        EXPECT_EQ(r.value("yhsm").toString(), c.description);
        EXPECT_DOUBLE_EQ(r.value("ckyhl").toDouble(), c.ratio);
        EXPECT_DOUBLE_EQ(r.value("ljxhje").toDouble(), c.threshold);
        EXPECT_DOUBLE_EQ(r.value("zhje").toDouble(), c.amount);
    }
    // A ratio of 1 reopens as a deposit offer with ratio 1; a conversion offer with ratio "1".
    const SchemeRequest plain = schemeForEdit(schemeRow(w, "原价"));
    EXPECT_EQ(plain.yhzl, "存款优惠");
    // ckyhl comes back as "1" rather than the typed "1.0", so the text is formatted from the
    // stored number.
    EXPECT_EQ(plain.ckyhl, "1");
    EXPECT_EQ(plain.ljxhje, "0");
    const SchemeRequest cash = schemeForEdit(schemeRow(w, "返现"));
    EXPECT_EQ(cash.ckyhl, "1");
    EXPECT_EQ(cash.ljxhje, "1000");
    EXPECT_EQ(cash.zhje, "50");

    // Same name: the row is rewritten, kind and description included.
    const auto again = saveScheme(w.services, {"返现", "存款优惠", "1.5", "0", "0"});
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->updated);
    // Unlike a level update, a scheme update returns no message.
    EXPECT_TRUE(again->message.isEmpty());
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc= :n", {{":n", "返现"}}), 1);
    EXPECT_EQ(schemeRow(w, "返现").value("yhsm").toString(), "可消费金额=所付金额X1.5");

    // Delete takes both the row's iid and its name; given the default row's pair, it is refused.
    const QVariant iid = schemeRow(w, "返现").value("iid");
    EXPECT_EQ(deleteScheme(w.services, schemeRow(w, "无优惠").value("iid"), "无优惠").message(),
              "系统默认值，不能修改！");
    ASSERT_TRUE(deleteScheme(w.services, iid, "返现").ok());
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc= :n", {{":n", "返现"}}), 0);
}

TEST(SchemeDialog, KindSwitchesThePanels) {
    TestWorld w;
    TFormxzyfzl dialog(w.services);
    EXPECT_EQ(dialog.windowTitle(), "优惠信息");
    EXPECT_FALSE(dialog.depositPanel()->isHidden());
    EXPECT_TRUE(dialog.conversionPanel()->isHidden());
    auto* kind = dialog.findChild<QComboBox*>("yhzl");
    kind->setEditText("消费金额转现金");
    EXPECT_TRUE(dialog.depositPanel()->isHidden());
    EXPECT_FALSE(dialog.conversionPanel()->isHidden());
    // An unlisted kind such as 其它 also shows the conversion panel, not the deposit one.
    kind->setEditText("其它");
    EXPECT_TRUE(dialog.depositPanel()->isHidden());
    EXPECT_FALSE(dialog.conversionPanel()->isHidden());

    kind->setEditText("消费金额转现金");
    dialog.findChild<QLineEdit*>("yhmc")->setText("返现");
    dialog.findChild<QLineEdit*>("ljxhje")->setText("1000");
    dialog.findChild<QLineEdit*>("zhje")->setText("50");
    // Saving a new name keeps the dialog open with its result not Accepted. It also resets the
    // fields: yhmc is emptied, ljxhje goes back to 0 and ckyhl goes back to 1.
    dialog.save();
    EXPECT_EQ(schemeRow(w, "返现").value("yhsm").toString(), "累计消费 1000转换金额50");
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("yhmc")->text().isEmpty());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("ljxhje")->text(), "0");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("ckyhl")->text(), "1");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST(LevelsWindow, ListsProtectsSystemRowsAndSavesThroughTheDialog) {
    TestWorld w(true);
    TFormfyksz form(w.services);
    EXPECT_EQ(form.objectName(), "TFormfyksz");
    EXPECT_EQ(form.windowTitle(), "会员设置信息");
    auto* levels = form.levels()->model();
    EXPECT_EQ(levels->headerData(0, Qt::Horizontal).toString(), "序号");
    // Four seeded levels; column 0 is a running number, so the second row shows 2.
    ASSERT_EQ(levels->rowCount(), 4);
    EXPECT_EQ(levels->data(levels->index(1, 0)).toInt(), 2);
    EXPECT_EQ(levels->data(levels->index(1, 1)).toString(), "普通卡");
    EXPECT_EQ(levels->data(levels->index(1, 2)).toString(), "0.95");
    auto* schemes = form.schemes()->model();
    ASSERT_EQ(schemes->rowCount(), 3);
    EXPECT_EQ(schemes->data(schemes->index(2, 3)).toString(), "累计消费 1000转换金额50");

    // opened counts the dialogs shown. Changing or deleting a protected first row must refuse
    // before any dialog opens, which leaves the count at 0.
    int opened = 0;
    w.dialogs.answer = [&](QDialog&) { return ++opened, int(QDialog::Rejected); };
    form.changeLevel();  // first row is 无卡客户
    form.deleteScheme(); // first row is 无优惠
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(w.prompt.texts(), (QStringList{"系统默认值，不能修改！", "系统默认值，不能修改！"}));

    // A new level keeps the dialog open and empty; a changed one closes after "修改成功！".
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormxzjb&>(d);
        dialog.findChild<QLineEdit*>("jbmc")->setText("银卡");
        dialog.findChild<QLineEdit*>("fwzk")->setText("0.9");
        dialog.findChild<QLineEdit*>("cpzk")->setText("1");
        // The answer saves from inside the dialog and returns whatever result save() left behind.
        dialog.save();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.findChild<QLineEdit*>("jbmc")->text().isEmpty());
        return dialog.result();
    };
    form.addLevel();
    // The list is reloaded after the dialog returns even though it was not accepted, so the new 银卡
    // row shows up.
    EXPECT_EQ(levels->rowCount(), 5);

    // Row 4 is the level just added. changeLevel fills the dialog from that row, with the empty
    // interval end shown as 0.
    form.levels()->setCurrentIndex(4);
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormxzjb&>(d);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("fwzk")->text(), "0.9");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("jfend")->text(), "0");
        dialog.findChild<QLineEdit*>("fwzk")->setText("0.75");
        dialog.save();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.result();
    };
    form.changeLevel();
    EXPECT_EQ(w.prompt.last(), "修改成功！");
    EXPECT_DOUBLE_EQ(levelRow(w, "银卡").value("fwzk").toDouble(), 0.75);

    form.levels()->setCurrentIndex(4);
    w.prompt.answers = {true};
    // The scripted yes answers the confirmation, and the list drops back to four rows.
    form.deleteLevel();
    EXPECT_EQ(w.prompt.last(), "您确定要删除会员卡级别为：银卡记录吗？");
    EXPECT_EQ(levels->rowCount(), 4);
}

TEST(LevelsWindow, SchemeChangeFillsThePanelOfItsKindAndDeleteGoesByRow) {
    TestWorld w(true);
    TFormfyksz form(w.services);
    struct Case {
        QString name, kind, ratio, threshold, amount;
        bool conversion;
    };
    const QList<Case> cases = {
        {"充值送两成", "存款优惠", "1.2", "0", "0", false},
        {"消费满千返五十", "消费金额转现金", "1", "1000", "50", true},
    };
    // Each scheme is opened through changeScheme; the dialog must fill all five fields and show
    // only the panel of its kind, and the rejected answer saves nothing.
    for (const Case& c : cases) {
        ASSERT_TRUE(form.schemes()->moveTo("yhmc", c.name));
        w.dialogs.answer = [&](QDialog& d) {
            auto& dialog = static_cast<TFormxzyfzl&>(d);
            EXPECT_EQ(dialog.findChild<QLineEdit*>("yhmc")->text(), c.name);
            EXPECT_EQ(dialog.findChild<QComboBox*>("yhzl")->currentText(), c.kind);
            EXPECT_EQ(dialog.findChild<QLineEdit*>("ckyhl")->text(), c.ratio);
            EXPECT_EQ(dialog.findChild<QLineEdit*>("ljxhje")->text(), c.threshold);
            EXPECT_EQ(dialog.findChild<QLineEdit*>("zhje")->text(), c.amount);
            EXPECT_EQ(dialog.conversionPanel()->isHidden(), !c.conversion);
            EXPECT_EQ(dialog.depositPanel()->isHidden(), c.conversion);
            return int(QDialog::Rejected);
        };
        form.changeScheme();
    }

    // Two rows of one name: only the current row goes.
    w.db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,ljxhje,zhje,yhsm) "
              "values('充值送两成','存款优惠',1.5,0,0,'可消费金额=所付金额X1.5')");
    // Index 3 is the inserted 1.5 row. Afterwards only the 1.2 row of that name is left, so the
    // delete used the current row's iid rather than the shared name.
    form.schemes()->reload();
    form.schemes()->setCurrentIndex(3);
    w.prompt.answers = {true};
    form.deleteScheme();
    EXPECT_EQ(w.prompt.last(), "您确定要删除优惠名称为：充值送两成记录吗？");
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='充值送两成'"), 1);
    EXPECT_DOUBLE_EQ(schemeRow(w, "充值送两成").value("ckyhl").toDouble(), 1.2);
    // The list is back to three rows after its reload.
    EXPECT_EQ(form.schemes()->count(), 3);
}
