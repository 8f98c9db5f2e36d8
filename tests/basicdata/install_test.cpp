/*
 * Checks from the outside that installBasicData wires menu entries into a MainWindow that open
 * windows with fixed object names and titles. It also checks that each field dialog moves focus
 * from field to field on Enter and saves only from the last field of its path. Most tests drive
 * dialogs through child widgets found by object name and emitted returnPressed signals. They then
 * read the outcome back from the TestWorld database and its scripted prompt. The last test uses
 * real key events, so its dialog must be shown and active before typing.
 */
#include "basicdata/basicdata_install.h"
#include "basicdata/employee_dialog.h"
#include "basicdata/exchange_dialog.h"
#include "basicdata/goods_dialog.h"
#include "basicdata/level_dialog.h"
#include "basicdata/scheme_dialog.h"
#include "basicdata/stock_dialog.h"

#include "core/main_window.h"
#include "support/test_world.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(BasicDataInstall, MenuEntriesOpenTheirWindows) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    installBasicData(main);
    // Each granted entry must give a window from openWindow; a null result fails with the entry's
    // name in the message, so a missing entry is easy to spot.
    main.applyGrants({"s_fyksz", "s_spsz", "s_yggl", "N2"});
    struct Case {
        QString entry, objectName, title;
    };
    for (const Case& c :
         {Case{"s_fyksz", "TFormfyksz", "会员设置信息"}, Case{"s_spsz", "TFormspsz", "商品信息设置"},
          Case{"s_yggl", "TFormyggl", "员工管理"}, Case{"N2", "TFormtcb", "套餐设置"}}) {
        QWidget* opened = main.openWindow(c.entry);
        ASSERT_NE(opened, nullptr) << c.entry.toStdString();
        EXPECT_EQ(opened->objectName(), c.objectName);
        EXPECT_EQ(opened->windowTitle(), c.title);
    }
}

TEST(DialogKeys, EnterInTheLastFieldSaves) {
    TestWorld w;
    TFormxzjb level(w.services);
    level.findChild<QLineEdit*>("jbmc")->setText("银卡");
    level.findChild<QLineEdit*>("fwzk")->setText("0.9");
    level.findChild<QLineEdit*>("cpzk")->setText("1");
    emit level.findChild<QLineEdit*>("cpzk")->returnPressed(); // moves on, does not save
    // After Enter in cpzk there is still no matching row; only Enter in jfend, the last field of
    // the level path, stores the level.
    EXPECT_EQ(w.count("fy_zzszb", "jbmc='银卡'"), 0);
    emit level.findChild<QLineEdit*>("jfend")->returnPressed();
    EXPECT_EQ(w.count("fy_zzszb", "jbmc='银卡'"), 1);

    // The scheme dialog saves from the ratio and from the amount, not from the threshold.
    TFormxzyfzl scheme(w.services);
    scheme.findChild<QLineEdit*>("yhmc")->setText("送一成");
    scheme.findChild<QLineEdit*>("ckyhl")->setText("1.1");
    emit scheme.findChild<QLineEdit*>("ckyhl")->returnPressed();
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='送一成'"), 1);
    // Switching yhzl to the conversion kind changes which field ends the path: Enter in ljxhje
    // only moves on and the count stays 0, while Enter in zhje saves.
    scheme.findChild<QComboBox*>("yhzl")->setCurrentText("消费金额转现金");
    scheme.findChild<QLineEdit*>("yhmc")->setText("返现");
    scheme.findChild<QLineEdit*>("ljxhje")->setText("500");
    scheme.findChild<QLineEdit*>("zhje")->setText("20");
    emit scheme.findChild<QLineEdit*>("ljxhje")->returnPressed();
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='返现'"), 0);
    emit scheme.findChild<QLineEdit*>("zhje")->returnPressed();
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='返现'"), 1);
}

TEST(DialogKeys, EnterMovesAlongEachDialogsFields) {
    TestWorld w(true);
    // value_or(Row()) keeps the test running with an empty row if 精华液 is absent; the stock dialog
    // is built around that row.
    const Row goods = w.db.row("select * from fy_spmcszb where spmc='精华液'").value_or(Row());
    TFormspmcsz goodsDialog(w.services);
    TFormspjth stock(w.services, goods);
    TFormdhspsz exchange(w.services);
    TFormxzyg employee(w.services);
    auto* group = employee.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "员工管理");
    // Name, unit and code of a stock movement are shown only: the quantity comes first.
    EXPECT_EQ(stock.focusWidget(), stock.fieldWidget("sl"));

    struct Case {
        FieldDialog* dialog;
        QStringList order; // the goods code of the goods and exchange dialogs is off the Enter path
    };
    const QList<Case> cases = {
        {&goodsDialog, {"sslb", "spmc", "spdw", "xsdj", "jhdj", "spsl", "sfcykc", "bzsm"}},
        {&stock, {"spmc", "spdw", "sl", "bzsm"}},
        {&exchange, {"spmc", "kcsl", "dhjf", "pyzjh"}},
        {&employee, {"ygxm", "lxdh", "lxdz", "bzsm", "pyzjh"}},
    };
    for (const Case& c : cases) {
        // Each step presses Enter in field i and expects focus on field i+1; the last field is
        // never pressed inside this loop.
        for (int i = 0; i + 1 < c.order.size(); ++i) {
            QWidget* from = c.dialog->fieldWidget(c.order.at(i));
            auto* edit = qobject_cast<QLineEdit*>(from);
            // A field that is not a QLineEdit is taken as an editable QComboBox, whose inner line
            // edit is what emits returnPressed.
            if (!edit) edit = qobject_cast<QComboBox*>(from)->lineEdit();
            ASSERT_NE(edit, nullptr);
            emit edit->returnPressed();
            QWidget* next = c.dialog->fieldWidget(c.order.at(i + 1));
            QWidget* focus = c.dialog->focusWidget();
            // isAncestorOf covers fields where focus lands on a child widget, such as the line
            // edit inside a combo box.
            EXPECT_TRUE(focus == next || next->isAncestorOf(focus))
                << c.dialog->objectName().toStdString() << " after " << c.order.at(i).toStdString();
        }
    }
    // Walking every path showed no prompt at all.
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    // Enter in the last field of the path saves: here the empty quantity stops the stock movement.
    emit stock.line("bzsm")->returnPressed();
    // The refusal leaves fy_jhb empty, so a failed stock movement writes nothing.
    EXPECT_EQ(w.prompt.last(), "数量不能为空！");
    EXPECT_EQ(w.count("fy_jhb"), 0);
}

TEST(DialogKeys, TypedKeysPassTheNumberFilterAndEnterSavesAField) {
    TestWorld w;
    TFormxzjb level(w.services);
    // Real key events need a visible, active window, because keyClicks go through focus handling
    // and the line edits' input filters, unlike setText.
    level.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&level));
    QTest::keyClicks(level.line("jbmc"), "VIP");
    QTest::keyClick(level.line("jbmc"), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), level.line("fwzk"));
    // Worked example: typing 0, a, ., -, 9 leaves 0.9, so the filter drops the letter and the
    // minus sign but keeps the digits and one dot.
    QTest::keyClicks(level.line("fwzk"), "0a.-9");
    EXPECT_EQ(level.line("fwzk")->text(), "0.9");
    QTest::keyClick(level.line("fwzk"), Qt::Key_Return);
    // The field after fwzk gets "1"; the three Returns that follow reach the last field of the
    // path and press it, which saves.
    QTest::keyClicks(QApplication::focusWidget(), "1");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.count("fy_zzszb", "jbmc='VIP'"), 1);
    EXPECT_DOUBLE_EQ(w.scalar("select cpzk from fy_zzszb where jbmc='VIP'").toDouble(), 1);
    EXPECT_TRUE(level.isVisible()); // a new level leaves the dialog open for the next
    // After the save, focus goes back to jbmc, ready for the next level.
    EXPECT_EQ(QApplication::focusWidget(), level.line("jbmc"));
}
