/*
 * Tests the card management window TFormfykgl and the dialogs it opens. ManageWindowFixture builds
 * the window over the demo cards with a FakeSmsDevice and sends every modal dialog through
 * w.dialogs to the test's answer callback, recording each dialog's objectName in opened. It also
 * replaces the window's exportList so that each export records the listed card numbers instead of
 * writing a file. The tests drive the window through its buttons, menu actions and public slots.
 * They read the outcome from the grid model, the count label, the prompt log and the fake modem.
 */
#include "cards/cards_install.h"
#include "cards/issue/card_issue_window.h"
#include "cards/issue/member_form.h"
#include "cards/manage/card_management_window.h"
#include "cards/manage/member_edit_window.h"
#include "cards/manage/member_info_window.h"
#include "cards/manage/points_threshold_dialog.h"
#include "core/grid.h"
#include "core/list_export.h"
#include "core/main_window.h"
#include "manage_fixture.h"
#include "payment/charge_window.h"
#include "platform/workbook_writer.h"
#include "sms/sms_dialog.h"
#include "support/test_world.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Records the titles and rows it is given, counts the writes and always reports success.
struct RecordingWriter : WorkbookWriter {
    bool write(const QString&, const QStringList& t, const QList<QVariantList>& r, QString*) override {
        titles = t;
        rows = r;
        ++writes;
        return true;
    }
    QStringList titles;
    QList<QVariantList> rows;
    int writes = 0;
};

// The card management window over the demo cards, with a connected fake modem; its dialogs are
// answered by `answer` instead of being shown, and its exports recorded.
struct ManageWindowFixture : ::testing::Test {
    TestWorld w{true};
    FakeSmsDevice modem;
    // The services are assembled by hand so that the window gets the fake modem, while every other
    // service comes from w.
    Services services{w.db,  w.session, w.settings, w.clock,   w.prompt,
                      modem, w.reports, w.dialogs,  w.receipts};
    // Held by pointer so that a test can rebuild the window.
    std::unique_ptr<TFormfykgl> window;
    // The default answer rejects, so an unexpected dialog cancels its action.
    std::function<int(QDialog*)> answer = [](QDialog*) { return int(QDialog::Rejected); };
    QStringList opened;
    QList<QStringList> exported;

    void SetUp() override {
        w.session.smsConnected = true;
        w.settings.strdxgg = "【店】";
        w.settings.strdxnr = "默认短信";
        open();
    }
    void open() {
        window = std::make_unique<TFormfykgl>(services);
        // The lambda reads answer when a dialog opens, so a test can replace answer before
        // triggering an action.
        w.dialogs.answer = [this](QDialog& dialog) {
            opened << dialog.objectName();
            return answer(&dialog);
        };
        // The replacement reads the window's model, not the view, and reports success whenever a
        // view is passed.
        window->exportList = [this](QTableView* view) {
            exported << cardNumbers(*window->model());
            return view != nullptr;
        };
    }
    QStringList shownCards() const { return cardNumbers(*window->model()); }
};

TEST_F(ManageWindowFixture, GridListsTheDemoCardsWithRowNumbersAndCount) {
    EXPECT_EQ(window->objectName(), "TFormfykgl");
    EXPECT_EQ(window->windowTitle(), "会员卡管理");
    auto* model = window->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
              QStringList({"序号", "会员卡号", "加入日期", "会员姓名", "手机号码", "优惠方式", "会员等级",
                           "联系地址", "其它信息", "会员积分", "卡余额/可消费金额", "累计消费金额",
                           "可用次数", "联系电话", "生日", "单位职业", "邮箱", "备注说明"}));
    // The demo cards come in issue order; column 0 holds row numbers from 1, so row 3 shows 4, and
    // column 10 of 8001 is its spendable balance, 1200.
    EXPECT_EQ(shownCards(), QStringList({"0000", "8001", "8002", "8003"}));
    EXPECT_EQ(model->data(model->index(3, 0)).toString(), "4");
    EXPECT_EQ(model->data(model->index(1, 10)).toString(), "1200");
    EXPECT_EQ(window->countLabel()->text(), "4");
    // The first row becomes current after loading.
    EXPECT_EQ(window->currentCard()->value("fykh").toString(), "0000");
    EXPECT_FALSE(window->failurePanel()->isVisibleTo(window.get()));
    // Every caption fits its column.
    auto* header = window->grid()->horizontalHeader();
    // Column 0, the row number, is left out of the width check.
    for (int c = 1; c < model->columnCount(); ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << headers[c].toStdString();
}

TEST_F(ManageWindowFixture, SearchButtonUsesBirthdayEnterDoesNot) {
    insertCard(w.db, {"8010", "新会员", "03-09", {}});
    // All four 80xx cards begin with 80, but only 8001 and the new 8010 have the typed birthday,
    // so the button lists two; Return ignores the birthday and lists all four.
    window->searchEdit()->setText("80");
    window->birthdayEdit()->setText("03-09");
    QTest::mouseClick(window->button("查询"), Qt::LeftButton);
    EXPECT_EQ(shownCards(), QStringList({"8001", "8010"}));
    EXPECT_EQ(window->countLabel()->text(), "2");
    QTest::keyClick(window->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(shownCards(), QStringList({"8001", "8002", "8003", "8010"}));
    EXPECT_EQ(window->countLabel()->text(), "4");
}

TEST_F(ManageWindowFixture, ExportsReloadTheListAndSkipEmptyOnes) {
    // The all-members export runs once and records the four demo cards.
    window->menuAction("导出会员信息到Excel")->trigger();
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported[0], QStringList({"0000", "8001", "8002", "8003"}));

    // No member has 100 points: nothing is exported, the list stays with the (empty) result.
    answer = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormzdjf*>(d);
        dialog->thresholdEdit()->setText("100");
        dialog->confirm();
        return dialog->result();
    };
    // 100 is parsed and used, matches no card, brings up the message and leaves the empty result
    // in the grid.
    window->menuAction("导出指定积分的会员手机号")->trigger();
    EXPECT_EQ(w.prompt.last(), "没有会员记录需要导出！");
    EXPECT_EQ(exported.size(), 1);
    EXPECT_EQ(window->model()->rowCount(), 0);
    EXPECT_EQ(window->countLabel()->text(), "0");

    // Cancelling the threshold leaves everything as it was.
    answer = [](QDialog*) { return int(QDialog::Rejected); };
    window->menuAction("导出指定积分的会员手机号")->trigger();
    EXPECT_EQ(exported.size(), 1);

    // With 120 points, 8002 becomes the only card at or above 100, and the grid is left on that
    // result.
    w.db.exec("update fy_khkhb set fyjf=120 where fykh='8002'");
    answer = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormzdjf*>(d);
        dialog->thresholdEdit()->setText("100");
        dialog->confirm();
        return dialog->result();
    };
    window->menuAction("导出指定积分的会员手机号")->trigger();
    ASSERT_EQ(exported.size(), 2);
    EXPECT_EQ(exported[1], QStringList({"8002"}));
    EXPECT_EQ(shownCards(), QStringList({"8002"}));

    window->menuAction("导出所有有手机的会员手机号")->trigger();
    EXPECT_EQ(exported.last(), QStringList({"8001", "8002", "8003"}));
    window->menuAction("导出无积分会员的手机号")->trigger();
    // The walk-in card 0000 has no phone, so the phone export leaves it out; 8002 no longer has
    // zero points, so the no-points export drops it.
    EXPECT_EQ(exported.last(), QStringList({"0000", "8001", "8003"}));
    // Giving 8003 the clock's month-day text makes it the only birthday match.
    w.db.exec("update fy_khkhb set csrq='03-05' where fykh='8003'");
    window->menuAction("导出当天生日的会员手机号")->trigger();
    EXPECT_EQ(exported.last(), QStringList({"8003"}));
}

// Lists of members' phone numbers are the owner's only, whatever the umask; other exports keep it.
TEST_F(ManageWindowFixture, PhoneNumberExportsAreOwnerOnly) {
    // A fresh window drops the fixture's exportList hook, so the real export writes files, and the
    // prompt's file queue answers the two save dialogs in order.
    window = std::make_unique<TFormfykgl>(services);
    const QString phones = w.home() + "/phones.xlsx";
    const QString other = w.home() + "/other.xlsx";
    w.prompt.files << phones << other;
    // A umask of 022 leaves group and others with read access; the phone export must take those
    // bits away, while the grid export below keeps them.
    const mode_t mask = ::umask(022);
    window->menuAction("导出所有有手机的会员手机号")->trigger();
    QTableView view;
    view.setModel(window->model());
    exportGrid(&view, services);
    ::umask(mask);
    ASSERT_TRUE(QFileInfo::exists(phones));
    // 0x0077 covers every group and other permission bit of QFileDevice::Permissions.
    EXPECT_EQ(QFile::permissions(phones) & 0x0077, 0);
    EXPECT_NE(QFile::permissions(other) & QFileDevice::ReadOther, 0);
}

TEST_F(ManageWindowFixture, MalformedThresholdStopsTheExport) {
    answer = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormzdjf*>(d);
        dialog->thresholdEdit()->setText("1.2.3");
        dialog->confirm();
        return dialog->result();
    };
    window->menuAction("导出指定积分的会员手机号")->trigger();
    EXPECT_TRUE(exported.isEmpty());
    EXPECT_EQ(shownCards(), QStringList({"0000", "8001", "8002", "8003"}));
}

TEST_F(ManageWindowFixture, ExportedWorkbookHasTheGridTitlesWithoutRowNumbers) {
    RecordingWriter writer;
    w.prompt.files << w.home() + "/members.xlsx";
    // firstDataColumn skips the row-number column, so the writer gets 17 of the 18 grid titles,
    // starting at the card number.
    ASSERT_TRUE(exportList(*window->model(), window->model()->firstDataColumn(), w.prompt, writer));
    ASSERT_EQ(writer.writes, 1);
    EXPECT_EQ(writer.titles.first(), "会员卡号");
    EXPECT_EQ(writer.titles.size(), 17);
    ASSERT_EQ(writer.rows.size(), 4);
    EXPECT_EQ(writer.rows[1][0].toString(), "8001");
    // Row 1 is 8001; its third exported column is the name, after the card number and the join
    // date.
    EXPECT_EQ(writer.rows[1][2].toString(), "张三");
}

TEST_F(ManageWindowFixture, PointsThresholdDialogRefusesAnEmptyField) {
    TFormzdjf dialog(services);
    // Confirming an empty field shows the empty-threshold message and does not accept.
    dialog.confirm();
    EXPECT_EQ(w.prompt.last(), "指定积分不能为空！");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The edit drops letters and the minus sign, keeping the digits and the dot.
    QTest::keyClicks(dialog.thresholdEdit(), "1a2.5-");
    EXPECT_EQ(dialog.threshold(), "12.5");
    dialog.confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ManageWindowFixture, SmsWithoutDeviceShowsTheMessageAndOpensNothing) {
    w.session.smsConnected = false;
    // Both sends check the connection first; each shows the message once and opens no dialog.
    window->sendSingleSms();
    window->sendBatchSms();
    EXPECT_EQ(w.prompt.texts(), QStringList(2, "发短信设备没有正确连接，请先检查设备,退出软件再进入！"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(modem.sent.isEmpty());
}

TEST_F(ManageWindowFixture, SingleSmsGoesToTheCurrentMemberContactPhone) {
    // Row 1 is 8001, whose contact phone 13800000001 receives the text.
    window->setCurrentRow(1);
    QString label;
    answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<TFormdxts*>(d);
        label = dialog->recipientLabel()->text();
        // The single send hides the count group, and the text starts from settings.strdxnr.
        EXPECT_FALSE(dialog->countGroup()->isVisibleTo(dialog));
        EXPECT_EQ(dialog->text(), "默认短信");
        dialog->setText("生日快乐");
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(window->button("单个发短信"), Qt::LeftButton);
    EXPECT_EQ(label, "要发送给:13800000001;张三");
    EXPECT_EQ(modem.sent, QStringList({"13800000001"}));
    // The signature from strdxgg is appended to the typed text.
    EXPECT_EQ(modem.texts, QStringList({"生日快乐【店】"}));
    EXPECT_EQ(w.prompt.last(), "发送成功！");
    EXPECT_FALSE(window->failurePanel()->isVisibleTo(window.get()));

    modem.refused << "13800000001";
    w.prompt.clear();
    // Calling sendSingleSms directly reuses the same answer; for a refused phone no message is
    // shown, and the failure panel lists card, name and phone instead.
    window->sendSingleSms();
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    EXPECT_TRUE(window->failurePanel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->failureList()->toPlainText(), "以下客户短息没有发送成功：\n8001;张三;13800000001");

    // The walk-in card has no contact phone: nothing is sent and nothing said.
    modem.sent.clear();
    // Row 0 is the walk-in card 0000.
    window->setCurrentRow(0);
    window->sendSingleSms();
    EXPECT_TRUE(modem.sent.isEmpty());
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    // Cancel sends nothing.
    answer = [](QDialog*) { return int(QDialog::Rejected); };
    window->setCurrentRow(2);
    window->sendSingleSms();
    EXPECT_TRUE(modem.sent.isEmpty());
}

TEST_F(ManageWindowFixture, BatchSmsSendsToTheFirstNRows) {
    answer = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormdxts*>(d);
        EXPECT_TRUE(dialog->countGroup()->isVisibleTo(dialog));
        EXPECT_TRUE(dialog->firstChoice()->isChecked());
        dialog->setText("周末优惠");
        dialog->countEdit()->setText("2");
        return int(QDialog::Accepted);
    };
    // The batch starts at the first row whatever row is current, and row 3 is made current to show
    // that.
    window->setCurrentRow(3);
    QStringList progress;
    // onSend captures the progress label at each send; of the first two rows only 8001 has a
    // phone, so there is one capture, and it reads 2 because the phoneless first row was counted.
    modem.onSend = [&] { progress << window->progressLabel()->text(); };
    QTest::mouseClick(window->button("批量发短信"), Qt::LeftButton);
    EXPECT_EQ(progress, QStringList({"正在发送第2条"}));
    // Rows 1 and 2 are the walk-in card (no phone) and 8001.
    EXPECT_EQ(modem.sent, QStringList({"13800000001"}));
    EXPECT_EQ(w.prompt.last(), "发送完成！");
    // After the batch the label is cleared and the first card becomes current again.
    EXPECT_TRUE(window->progressLabel()->text().isEmpty());
    EXPECT_EQ(window->currentCard()->value("fykh").toString(), "0000");

    modem.sent.clear();
    modem.refused << "13800000002";
    answer = [](QDialog* d) {
        auto* dialog = qobject_cast<TFormdxts*>(d);
        dialog->setText("周末优惠");
        // Choosing all disables the count edit.
        dialog->allChoice()->setChecked(true);
        EXPECT_FALSE(dialog->countEdit()->isEnabled());
        return int(QDialog::Accepted);
    };
    window->sendBatchSms();
    // Every demo card with a phone is tried, and the refused 8002 alone fills the failure panel.
    EXPECT_EQ(modem.sent, QStringList({"13800000001", "13800000002", "13800000003"}));
    EXPECT_TRUE(window->failurePanel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->failureList()->toPlainText(), "以下客户短息没有发送成功：\n8002;李四;13800000002");
    // The first button in the failure panel clears the list.
    window->failurePanel()->findChildren<QPushButton*>()[0]->click();
    EXPECT_TRUE(window->failureList()->toPlainText().isEmpty());
}

TEST_F(ManageWindowFixture, SmsDialogKeepsAtMost600Characters) {
    TFormdxts dialog(true);
    // 700 characters are cut down to 600.
    dialog.setText(QString(700, QChar(u'好')));
    EXPECT_EQ(dialog.text().size(), 600);
    // The count edit keeps only the digits.
    QTest::keyClicks(dialog.countEdit(), "1x2");
    EXPECT_EQ(dialog.countText(), "12");
}

TEST_F(ManageWindowFixture, MemberInfoShowsTheCurrentCard) {
    window->setCurrentRow(1);
    QString balance, name;
    answer = [&](QDialog* d) {
        // The info dialog shows the current card; its kxhje of 1200 matches the balance column in
        // the grid.
        auto* info = qobject_cast<TFormfykxx*>(d);
        balance = info->fieldText("kxhje");
        name = info->fieldText("fyxm");
        return int(QDialog::Rejected);
    };
    window->menuAction("查看会员信息/余额查询")->trigger();
    EXPECT_EQ(opened, QStringList({"TFormfykxx"}));
    EXPECT_EQ(balance, "1200");
    EXPECT_EQ(name, "张三");
}

TEST_F(ManageWindowFixture, CardOperationsStayDisabledUntilInstalled) {
    // These actions and the two renewal buttons stay disabled until setCardOperation installs a
    // handler.
    for (const char* caption :
         {"会员卡挂失", "会员卡解挂失", "会员补办卡", "退卡管理", "退卡查询", "会员补办查询"})
        EXPECT_FALSE(window->menuAction(caption)->isEnabled()) << caption;
    EXPECT_FALSE(window->button("会员续费")->isEnabled());
    EXPECT_FALSE(window->button("计次卡续费")->isEnabled());

    QStringList seen;
    // The handler receives the window and the current card's row.
    window->setCardOperation("会员续费",
                             [&](TFormfykgl&, const Row& card) { seen << card.value("fykh").toString(); });
    ASSERT_TRUE(window->button("会员续费")->isEnabled());
    window->setCurrentRow(2);
    window->button("会员续费")->click();
    EXPECT_EQ(seen, QStringList({"8002"}));

    // On an empty list the card operations do nothing.
    window->searchEdit()->setText("nobody");
    // The search finds nothing, which leaves the list empty.
    window->search();
    window->button("会员续费")->click();
    window->menuAction("查看会员信息/余额查询")->trigger();
    window->sendSingleSms();
    window->sendBatchSms();
    // On the empty list no card action runs its handler or opens a dialog.
    EXPECT_EQ(seen.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ManageWindowFixture, NewMemberReloadsTheListAtTheIssuedCard) {
    answer = [this](QDialog* d) {
        // The issue window's charge window opens through the same runner.
        if (auto* charge = qobject_cast<ChargeWindow*>(d)) {
            w.prompt.answers << true;
            charge->confirm();
            return charge->result();
        }
        auto* issue = qobject_cast<TFormxzfyk*>(d);
        EXPECT_NE(issue, nullptr);
        if (!issue) return int(QDialog::Rejected);
        issue->form()->cardNumber()->setText("9001");
        issue->form()->name()->setText("新人");
        issue->form()->level()->setCurrentText("普通卡");
        issue->form()->deposit()->setText("0");
        issue->form()->spendable()->setText("0");
        // Saving issues card 9001; the list is reloaded even though the callback returns Rejected
        // afterwards.
        issue->save();
        return int(QDialog::Rejected);
    };
    window->setCurrentRow(1);
    QTest::mouseClick(window->button("新增会员"), Qt::LeftButton);
    // opened records the issue window first and then the charge window.
    EXPECT_EQ(opened, QStringList({"TFormxzfyk", "TFormjffsbk"}));
    EXPECT_EQ(shownCards(), QStringList({"0000", "8001", "8002", "8003", "9001"}));
    EXPECT_EQ(window->currentCard()->value("fykh").toString(), "9001");
    EXPECT_EQ(window->countLabel()->text(), "5");
}

TEST_F(ManageWindowFixture, ModifyMemberOpensOnTheCurrentCardAndReturnsToIt) {
    answer = [](QDialog* d) {
        auto* edit = qobject_cast<TFormxgfyk*>(d);
        EXPECT_NE(edit, nullptr);
        if (!edit) return int(QDialog::Rejected);
        EXPECT_EQ(edit->form()->cardNumber()->text(), "8002");
        edit->form()->name()->setText("李四改");
        edit->save();
        return int(QDialog::Rejected);
    };
    window->searchEdit()->setText("8002");
    // The quick search narrows the list to 8002, so that card is current when the edit window
    // opens.
    window->quickSearch();
    QTest::mouseClick(window->button("修改会员"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"TFormxgfyk"}));
    EXPECT_EQ(window->currentCard()->value("fykh").toString(), "8002");
    // The list is reloaded after saving, so the current card already shows the new name.
    EXPECT_EQ(window->currentCard()->value("fyxm").toString(), "李四改");
}

TEST(CardsInstall, RegistersTheCardManagementWindow) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    // installCards registers the window under s_fygl; after m_fykgl and s_fygl are granted,
    // openWindow creates it.
    installCards(main);
    ASSERT_TRUE(main.isRegistered("s_fygl"));
    main.applyGrants({"m_fykgl", "s_fygl"});
    QWidget* opened = main.openWindow("s_fygl");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), "TFormfykgl");
}

} // namespace
