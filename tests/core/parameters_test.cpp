/*
 * Tests the parameter save operations and the TFormqtcs window against a TestWorld. Each save
 * function takes the Services and the raw text and returns an Outcome whose message is the prompt.
 * On success it writes the fy_qtcsb row or the settings file and updates the session. The refusal
 * checks confirm that a rejected value leaves the stored row as it was. The window tests drive the
 * same saves through its fields, tabs and prompt, and a case table checks how a printer connection
 * is turned into the stored device.
 */
#include "core/parameters_ops.h"
#include "core/parameters_window.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/receipt_printer.h"

#include "support/test_world.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

TEST(Parameters, ThresholdAndPointsRefusals) {
    TestWorld w;
    // Each case pairs a save function with input it must refuse and the exact message expected;
    // the function pointer lets the threshold and points-rate saves share one loop.
    struct Case {
        Outcome<QString> (*save)(Services&, const QString&);
        QString text;
        QString message;
    };
    // The points rate must parse as a number, be non-zero and be a whole number of at least 1. 0
    // is caught before the whole-number rule and gets its own message, while 0.5, 2.5 and -100 all
    // fail that rule.
    const QList<Case> cases = {
        {saveLowBalanceThreshold, "", "会员提醒金额不能为空！"},
        {savePointsRate, "", "信息不能为空！"},
        {savePointsRate, "0", "不能设置为零"},
        {savePointsRate, "1.2.3", "积分金额不是有效的数字！"},
        // Points are whole divisions of the amount.
        {savePointsRate, "0.5", "积分金额必须是不小于1的整数！"},
        {savePointsRate, "2.5", "积分金额必须是不小于1的整数！"},
        {savePointsRate, "-100", "积分金额必须是不小于1的整数！"},
    };
    for (const Case& c : cases) {
        const auto out = c.save(w.services, c.text);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.message(), c.message);
    }
    // After every refusal the stored points rate is still 100, so none of the refused saves wrote
    // to the row.
    EXPECT_EQ(w.scalar("select dxhjezjf from fy_qtcsb").toDouble(), 100);
}

TEST(Parameters, SavingRereadsTheRowAndMirrorsIntoSettings) {
    TestWorld w;
    // A successful points-rate save sets the session's moneyPerPoint and mirrors the saved text
    // into the settings field strjfz.
    ASSERT_TRUE(savePointsRate(w.services, "50").ok());
    EXPECT_EQ(w.session.moneyPerPoint, 50);
    EXPECT_EQ(w.settings.strjfz, "50");
    // A change made elsewhere shows at the next save of any group.
    w.db.exec("update fy_qtcsb set strkz='否', dyetx=5");
    // saveSmsPort writes only settings, so the session keeps the carryOver it held before the
    // direct update.
    ASSERT_TRUE(saveSmsPort(w.services, "2").ok());
    EXPECT_EQ(w.session.carryOver, "是"); // not a parameter save: no re-read
    // A parameter save re-reads the whole row, so the strkz written behind the program's back
    // reaches carryOver, while lowBalanceThreshold takes the saved 30 rather than the 5 written
    // directly.
    ASSERT_TRUE(saveLowBalanceThreshold(w.services, "30").ok());
    EXPECT_EQ(w.session.carryOver, "否");
    EXPECT_EQ(w.settings.stryjezjf, "0");
    EXPECT_EQ(w.session.lowBalanceThreshold, 30);
}

TEST(Parameters, ReceiptNeedsEveryFieldAndWholeNumbers) {
    TestWorld w;
    ReceiptParameters p{"3", "店", "地址", "电话", "谢谢", "2"};
    // Each variant breaks a single field of a copy of p, so a refusal can only come from that
    // field.
    ReceiptParameters missing = p;
    missing.shopPhone.clear();
    // An empty phone field is refused with the incomplete-input message.
    EXPECT_EQ(saveReceiptParameters(w.services, missing).message(), "信息录入不全,不能保存！");
    ReceiptParameters fractional = p;
    fractional.copies = "1.5";
    EXPECT_FALSE(saveReceiptParameters(w.services, fractional).ok());
    // The refused fractional copies count leaves dyfs at its stored 1.
    EXPECT_EQ(w.scalar("select dyfs from fy_qtcsb").toInt(), 1);
    const auto ok = saveReceiptParameters(w.services, p);
    ASSERT_TRUE(ok.ok());
    // On success the message comes back as the Outcome's value, and the session takes the copies
    // as the integer 2 along with the shop name.
    EXPECT_EQ(ok.value(), "保存成功！");
    EXPECT_EQ(w.session.receiptCopies, 2);
    EXPECT_EQ(w.session.shopName, "店");
}

TEST(Parameters, SmsSettingsGoToTheFile) {
    TestWorld w;
    // An empty serial port is refused with its own message.
    EXPECT_EQ(saveSmsPort(w.services, "").message(), "串口不能为空！");
    setSmsEnabled(w.services, true);
    // An empty signature is accepted. A fresh Settings on the same path then reads back the flag
    // as Y and the signature as empty, which shows both went to the file.
    ASSERT_TRUE(saveSmsSignature(w.services, "").ok());
    Settings back(w.settings.path());
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.strfdxr, "Y");
    EXPECT_EQ(back.strdxgg, "");
}

TEST(ParametersWindow, ShowsValuesHidesTheConsumptionTabAndSaves) {
    TestWorld w;
    // field() finds an editor by its column name, and it already shows the stored 100.
    TFormqtcs form(w.services);
    EXPECT_EQ(form.windowTitle(), "其它参数设置");
    EXPECT_EQ(form.field("dxhjezjf")->text(), "100");
    // The tab widget keeps three tabs with the third one hidden, not removed, so its index and
    // title stay the same.
    EXPECT_EQ(form.tabs()->count(), 3);
    EXPECT_FALSE(form.tabs()->isTabVisible(2));
    EXPECT_EQ(form.tabs()->tabText(2), "会员消费设置");
    form.field("dyetx")->setText("");
    // saveThreshold reports through the prompt rather than a return value, so each check reads
    // w.prompt.last().
    form.saveThreshold();
    EXPECT_EQ(w.prompt.last(), "会员提醒金额不能为空！");
    form.field("dyetx")->setText("88");
    form.saveThreshold();
    EXPECT_EQ(w.prompt.last(), "设置成功！");
    EXPECT_EQ(w.scalar("select dyetx from fy_qtcsb").toDouble(), 88);
    // Clicking the SMS check box writes the settings at once, with no separate save.
    form.smsEnabled()->click();
    EXPECT_EQ(w.settings.strfdxr, "Y");
}

TEST(ParametersWindow, KeyFilterDropsLetters) {
    TestWorld w;
    TFormqtcs form(w.services);
    // The key filter rejects the whole insert when it holds a letter, which leaves the field
    // empty, but it lets digits and dots through in any arrangement.
    QLineEdit* e = form.field("dyetx");
    e->clear();
    e->setFocus();
    e->insert("12a.5");
    EXPECT_EQ(e->text(), "");
    e->insert("1.2.3");
    EXPECT_EQ(e->text(), "1.2.3"); // the arrangement is checked on saving
}

TEST(ParametersWindow, TheReceiptPrinterGroupWritesTheReceiptSection) {
    TestWorld w;
    TFormqtcs form(w.services);
    // A shop without a receipt printer keeps printing through the report engine.
    EXPECT_EQ(form.choice("receipt_mode")->currentText(), "报表打印");
    EXPECT_EQ(form.field("receipt_encoding")->text(), "GB18030");

    // Each case sets the printer mode index, connection, paper width and encoding before saving;
    // device is null where the save must be refused.
    const struct {
        int mode;
        const char* connection;
        const char* width;
        const char* encoding;
        const char* message;
        const char* device; // stored when saved
    } cases[] = {
        {1, "", "58", "GB18030", "请填写小票打印机的连接，如 /dev/usb/lp0 或 192.168.1.100:9100！", nullptr},
        {1, "192.168.1.50", "80", "NO-SUCH-CODE", "无法识别的编码：NO-SUCH-CODE", nullptr},
        {1, "192.168.1.50", "80", "", "设置成功！", "tcp://192.168.1.50:9100"},
        {1, "10.0.0.9:9101", "58", "GBK", "设置成功！", "tcp://10.0.0.9:9101"},
        {1, "/dev/usb/lp0", "58", "GB18030", "设置成功！", "/dev/usb/lp0"},
        {0, "", "58", "GB18030", "设置成功！", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        // The settings are copied before each save so that a refused save can be shown to leave
        // receipt_device unchanged.
        const Settings before = w.settings;
        form.choice("receipt_mode")->setCurrentIndex(c.mode);
        form.field("receipt_device")->setText(c.connection);
        form.choice("receipt_width")->setCurrentText(c.width);
        form.field("receipt_encoding")->setText(c.encoding);
        form.choice("receipt_drawer")->setCurrentText("否");
        form.saveReceiptPrinter();
        EXPECT_EQ(w.prompt.last(), QString::fromUtf8(c.message));
        // A fresh Settings is loaded from the file so that the checks cover what reached the disk,
        // not only the in-memory copy.
        Settings back(w.settings.path());
        back.load();
        if (!c.device) {
            EXPECT_EQ(w.settings.receipt_device, before.receipt_device);
            continue;
        }
        const ReceiptPrinterSettings printer = back.receiptPrinter();
        // Only mode index 1 sets escpos.
        EXPECT_EQ(printer.escpos, c.mode == 1);
        EXPECT_EQ(printer.device, QString::fromUtf8(c.device));
        EXPECT_EQ(printer.widthMm, QString(c.width).toInt());
        EXPECT_EQ(printer.encoding, *c.encoding ? QString(c.encoding) : QString("GB18030"));
        EXPECT_FALSE(printer.drawer);
    }
}
