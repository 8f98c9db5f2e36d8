#include "basicdata/basicdata_install.h"
#include "basicdata/level_dialog.h"
#include "basicdata/scheme_dialog.h"

#include "core/main_window.h"
#include "support/test_world.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(BasicDataInstall, MenuEntriesOpenTheirWindows) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    installBasicData(main);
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
    EXPECT_EQ(w.count("fy_zzszb", "jbmc='银卡'"), 0);
    emit level.findChild<QLineEdit*>("jfend")->returnPressed();
    EXPECT_EQ(w.count("fy_zzszb", "jbmc='银卡'"), 1);

    // The scheme dialog saves from the ratio and from the amount, not from the threshold.
    TFormxzyfzl scheme(w.services);
    scheme.findChild<QLineEdit*>("yhmc")->setText("送一成");
    scheme.findChild<QLineEdit*>("ckyhl")->setText("1.1");
    emit scheme.findChild<QLineEdit*>("ckyhl")->returnPressed();
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='送一成'"), 1);
    scheme.findChild<QComboBox*>("yhzl")->setCurrentText("消费金额转现金");
    scheme.findChild<QLineEdit*>("yhmc")->setText("返现");
    scheme.findChild<QLineEdit*>("ljxhje")->setText("500");
    scheme.findChild<QLineEdit*>("zhje")->setText("20");
    emit scheme.findChild<QLineEdit*>("ljxhje")->returnPressed();
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='返现'"), 0);
    emit scheme.findChild<QLineEdit*>("zhje")->returnPressed();
    EXPECT_EQ(w.count("fy_yhfsszb", "yhmc='返现'"), 1);
}
