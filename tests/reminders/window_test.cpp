/*
 * Drives the reminder, appointment and member-event windows through a main window built on a test
 * world, checking what they list, what they write and which prompts they show. Frame installs the
 * operator and reminder parts into a MainWindow, answers each log-in with its acceptLogIn flag and
 * reports open windows by object name. Modal dialogs are answered by ScriptedDialogs steps, taken
 * in the order they were queued. Confirmations are answered from w.prompt.answers, and with no
 * answer queued the tests expect the question to be declined, so each accepted confirmation needs
 * its own queued answer.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>

#include "consumption/consumption_window.h"
#include "core/date_picker.h"
#include "core/main_window.h"
#include "core/rows_model.h"
#include "core/session.h"
#include "members/event_dialog.h"
#include "members/member_picker.h"
#include "operators/operators_install.h"
#include "reminders/appointment_dialog.h"
#include "reminders/appointment_window.h"
#include "reminders/reminder_window.h"
#include "reminders/reminders_install.h"
#include "reminders_fixture.h"
#include "support/scripted_dialogs.h"

namespace {

// Pictures of the windows land in MULAN_SCREENSHOTS when it names a folder.
void look(QWidget* window, const QString& name) {
    // Nothing is saved unless the variable is set and non-empty; a failed save goes unnoticed.
    const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS");
    if (!dir.isEmpty()) window->grab().save(QDir(dir).filePath(name + ".png"));
}

struct Frame {
    // The log-in handler reads acceptLogIn at each log-in rather than at construction, so a test
    // can change the answer later; the fixed size makes every picture of the main window 1280 by
    // 800.
    explicit Frame(TestWorld& w) : main(w.services, w.home()) {
        installOperators(main);
        installReminders(main);
        main.setLoginHandler([this] { return acceptLogIn; });
        main.resize(1280, 800);
    }
    // Object names in openWindows order, e.g. "TFormxtts" for the reminder window and "TFormyygl"
    // for the appointment list.
    QStringList openTitles() const {
        QStringList out;
        for (QWidget* window : main.openWindows())
            out << window->objectName();
        return out;
    }
    // Declared before main so it is set before main is built; left true, every runLogin here is
    // accepted.
    bool acceptLogIn = true;
    MainWindow main;
};

// The day is 2024-03-05, as the dates the other tests expect show: 5001's birthday "03-05" is due,
// and 5002's balance of 80 is below the threshold of 100.
TEST(ReminderCheck, AfterEveryAcceptedLogInAndShiftStart) {
    TestWorld w;
    w.session.lowBalanceThreshold = 100;
    Frame f(w);
    // Nothing due: no window.
    ASSERT_TRUE(f.main.runLogin());
    EXPECT_TRUE(f.openTitles().isEmpty());

    addMember(w, "5001", "03-05");
    addMember(w, "5002", "08-08", 80);
    // A function window open at the shift change is closed for the reminders.
    ASSERT_NE(f.main.openWindow("N7"), nullptr);
    EXPECT_EQ(f.openTitles(), QStringList{"TFormyygl"});
    // A disabled QAction ignores trigger(), so the action is enabled first.
    f.main.action("s_fygsqx")->setEnabled(true);
    f.main.action("s_fygsqx")->trigger(); // "开始交班" starts the log-in timer
    ASSERT_TRUE(f.main.runLogin());
    // The appointment window opened as "N7" is gone, and only the reminder window is left.
    ASSERT_EQ(f.openTitles(), QStringList{"TFormxtts"});
    auto* reminders = qobject_cast<TFormxtts*>(f.main.openWindows().first());
    EXPECT_EQ(column(rowsOf(*reminders->birthdays()), "fykh"), QStringList{"5001"});
    ASSERT_EQ(reminders->lowBalances()->rowCount(), 1);
    EXPECT_EQ(reminders->lowBalances()->rowAt(0).value("fykh").toString(), "5002");
    EXPECT_EQ(reminders->windowTitle(), "系统提醒信息");

    // A second log-in keeps the reminder window that is open.
    ASSERT_TRUE(f.main.runLogin());
    // The same window object, not a second copy.
    ASSERT_EQ(f.main.openWindows().size(), 1);
    EXPECT_EQ(f.main.openWindows().first(), reminders);

    // A low balance alone opens it too.
    w.db.exec("update fy_khkhb set csrq='01-01'");
    // The window's parent is closed, and the deferred delete is flushed so the closed window no
    // longer counts before the next log-in.
    f.main.openWindows().first()->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(f.main.runLogin());
    EXPECT_EQ(f.openTitles(), QStringList{"TFormxtts"});
}

TEST(ReminderWindow, TheNavigatorButtonShowsItAndRowsAreAcknowledged) {
    TestWorld w;
    Frame f(w);
    addMember(w, "5001", "03-05");
    w.db.exec("insert into fy_fydqtsxmb(fykh,fyxm,sjmc,dqrq,bzsm,sfcl) values('5001','会员5001','疗程到期',"
              "'2024-03-04','十次','否')");
    w.db.exec("insert into fy_fydqtsxmb(fykh,fyxm,sjmc,dqrq,bzsm,sfcl) values('5001','会员5001','护理回访',"
              "'2024-03-05','','否')");
    w.db.exec(
        "insert into fy_xhmxb(pzhm,fykh,fyxm,spmc,drq,tsrq,sftsjl,sfcl,ygxm) values('XH1','5001','会员5001',"
        "'面部护理','2024-02-04','2024-03-05','是','否','李娜')");
    f.main.navigatorButton("提醒信息查询")->click();
    ASSERT_EQ(f.openTitles(), QStringList{"TFormxtts"});
    auto* x = qobject_cast<TFormxtts*>(f.main.openWindows().first());
    // Both events count as due: one dated the day before, one dated today.
    EXPECT_EQ(x->events()->rowCount(), 2);
    EXPECT_EQ(x->consumptionReminders()->rowCount(), 1);
    EXPECT_EQ(x->birthdays()->headerData(0, Qt::Horizontal).toString(), "序号");
    look(&f.main, "TFormxtts");

    // "确认" on the chosen event, answered No, then Yes.
    x->eventsGrid()->setCurrentIndex(x->events()->index(1, 1));
    x->confirmEvent();
    // The question is recorded even though it is declined, and both rows stay.
    EXPECT_EQ(w.prompt.last(), "您确定要事件名称为：护理回访记录吗，如果确认开启软件时不在显示了");
    EXPECT_EQ(x->events()->rowCount(), 2);
    w.prompt.answers = {true};
    x->confirmEvent();
    EXPECT_EQ(column(rowsOf(*x->events()), "sjmc"), QStringList{"疗程到期"});
    EXPECT_EQ(w.scalar("select sfcl from fy_fydqtsxmb where sjmc='护理回访'").toString(), "是");

    // A fresh answer is queued because the one before was used by confirmEvent.
    w.prompt.answers = {true};
    x->confirmAllLines();
    EXPECT_EQ(w.prompt.last(), "您确认要全部确认吗？");
    EXPECT_EQ(x->consumptionReminders()->rowCount(), 0);
    EXPECT_EQ(w.count("fy_xhmxb", "sfcl='是'"), 1);
    // Nothing listed: nothing asked.
    w.prompt.clear();
    x->confirmAllLines();
    x->confirmLine();
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    // With nothing due at all the button still shows the (empty) window.
    w.db.exec("delete from fy_khkhb where fykh='5001'");
    w.db.exec("delete from fy_fydqtsxmb");
    f.main.navigatorButton("提醒信息查询")->click();
    ASSERT_EQ(f.main.openWindows().size(), 1);
    EXPECT_EQ(x->birthdays()->rowCount(), 0);
}

// "全部" acknowledges the whole list at once, the rows beyond its first page too, by the day the
// list was read for: left open past midnight, it leaves the new day's reminders to the list read
// then. A write the store refuses acknowledges nothing and is shown.
TEST(ReminderWindow, AllAcknowledgesEveryPageOfTheDayTheListWasReadFor) {
    // writeDayLists also writes 14 "生日" events due tomorrow (every tenth of the 140 cards), so
    // waiting is the 281 due events plus those 14, 295 in all.
    TestWorld w;
    const DayLists lists = writeDayLists(w);
    TFormxtts x(w.services);
    ASSERT_EQ(x.events()->rowCount(), lists.events.size());
    const int waiting = w.count("fy_fydqtsxmb", "sfcl='否'");

    // The last card's events are on the list's last page.
    w.refuseWrites("fy_fydqtsxmb", "update", "disk full", "new.fykh='70139'");
    w.prompt.answers = {true};
    x.confirmAllEvents();
    // First the question, then the error for the refused write.
    ASSERT_EQ(w.prompt.shown.size(), 2);
    EXPECT_EQ(w.prompt.shown[0].text, "您确认要全部确认吗？");
    EXPECT_EQ(w.prompt.shown[1].kind, Prompt::Kind::Error);
    EXPECT_EQ(w.count("fy_fydqtsxmb", "sfcl='否'"), waiting);
    EXPECT_EQ(x.events()->rowCount(), lists.events.size());
    w.allowWrites("fy_fydqtsxmb", "update");

    // The acknowledgement still goes by the day the list was read for, so the 14 "生日" events due
    // on the new day stay unacknowledged: 295 − 281 = 14, and the refreshed list holds those 14.
    setToday(w, w.clock.today().addDays(1)); // the "生日" events come due
    w.prompt.clear();
    w.prompt.answers = {true};
    x.confirmAllEvents();
    EXPECT_EQ(w.prompt.texts(), QStringList{"您确认要全部确认吗？"});
    EXPECT_EQ(w.count("fy_fydqtsxmb", "sfcl='否'"), waiting - lists.events.size());
    EXPECT_EQ(column(rowsOf(*x.events()), "sjmc"), QStringList(waiting - lists.events.size(), "生日"));
    // The birthdays are not acknowledged: they stay the day's.
    EXPECT_EQ(x.birthdays()->rowCount(), lists.birthdays.size());
}

// A page of the birthdays or of the events that cannot be read is shown as an error, as for the
// other lists, and its rows show empty.
TEST(ReminderWindow, APageThatCannotBeReadIsAnError) {
    for (const QString table : {"fy_khkhb", "fy_fydqtsxmb"}) {
        SCOPED_TRACE(table.toStdString());
        TestWorld w;
        writeDayLists(w);
        TFormxtts x(w.services);
        QueryModel* list = table == "fy_khkhb" ? x.birthdays() : x.events();
        ASSERT_GT(list->rowCount(), QueryModel::kPageSize);
        ASSERT_TRUE(w.prompt.shown.isEmpty());
        // The first page was read when the window was built; the rename makes the page with the
        // last row fail when it is fetched.
        w.db.exec(QString("alter table %1 rename to %1_gone").arg(table));
        EXPECT_TRUE(list->rowAt(list->rowCount() - 1).isEmpty());
        ASSERT_EQ(w.prompt.shown.size(), 1);
        EXPECT_EQ(w.prompt.shown[0].kind, Prompt::Kind::Error);
        EXPECT_EQ(w.prompt.shown[0].caption, "错误");
    }
}

TEST(AppointmentWindow, BookChangeListAndDelete) {
    TestWorld w(true);
    Frame f(w);
    auto* list = qobject_cast<TFormyygl*>(f.main.openWindow("N7"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "预约管理");
    // The default range runs 90 days back from 2024-03-05, to 2023-12-06.
    EXPECT_EQ(list->fromDate()->text(), "2023-12-06");
    EXPECT_EQ(list->toDate()->text(), "2024-03-05");
    EXPECT_EQ(list->stateFilter()->currentText(), "所有");
    ScriptedDialogs dialogs;
    // Every dialog the code opens is handed to ScriptedDialogs, which runs the next queued step on
    // it.
    w.dialogs.answer = [&](QDialog& d) { return dialogs(&d); };

    // "新增": two appointments in a row, the second found through the member look-up.
    dialogs.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormxzyy*>(d);
        EXPECT_EQ(x->windowTitle(), "编辑预约");
        EXPECT_EQ(x->date()->text(), "2024-03-05");
        EXPECT_EQ(x->state()->currentText(), "否");
        EXPECT_TRUE(x->employee()->findText("李娜") >= 0);
        x->cardNumber()->setText("7777");
        x->memberName()->setText("散客小王");
        x->time()->setTime(QTime(15, 0));
        x->employee()->setEditText("李娜");
        look(x, "TFormxzyy");
        x->save();
        EXPECT_EQ(w.prompt.last(), "新增成功！");
        // After a save the card number is cleared and the dialog stays open for the next
        // appointment.
        EXPECT_TRUE(x->cardNumber()->text().isEmpty());
        // Typing "zs" and looking it up fills in member 8001, 张三, with their phone number.
        x->cardNumber()->setText("zs");
        x->lookUpMember();
        EXPECT_EQ(x->cardNumber()->text(), "8001");
        EXPECT_EQ(x->memberName()->text(), "张三");
        EXPECT_EQ(x->phone()->text(), "13800000001");
        x->time()->setTime(QTime(11, 0));
        x->save();
        x->cardNumber()->setText("8002");
        // An impossible date is refused with a message, and no third row is written.
        x->date()->setText("2024-02-30");
        x->save();
        EXPECT_EQ(w.prompt.last(), "预约时间不是有效的日期：2024-02-30");
        return QDialog::Rejected;
    };
    list->addAppointments();
    EXPECT_EQ(w.count("x_yyb"), 2);
    // 8001, booked at 11:00, is listed before 7777, booked at 15:00.
    EXPECT_EQ(column(rowsOf(*list->model()), "khkh"), (QStringList{"8001", "7777"}));
    EXPECT_EQ(list->countLabel()->text(), "2");
    look(list, "TFormyygl");
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    if (const QString dir = qEnvironmentVariable("MULAN_SCREENSHOTS"); !dir.isEmpty()) {
        QFile::remove(QDir(dir).filePath("appointments.db"));
        QFile::copy(QDir(w.home()).filePath("dat/ravozad.db"), QDir(dir).filePath("appointments.db"));
    }

    // "修改": the row's fields in the dialog, "重填" hidden, the change closes it.
    list->setCurrentRow(1);
    const QString number = list->model()->value(1, "djh").toString();
    dialogs.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormxzyy*>(d);
        EXPECT_TRUE(x->isChange());
        EXPECT_TRUE(x->resetButton()->isHidden());
        EXPECT_EQ(x->cardNumber()->text(), "7777");
        EXPECT_EQ(x->time()->time(), QTime(15, 0));
        EXPECT_EQ(x->number()->text(), number);
        x->state()->setCurrentText("是");
        x->save();
        EXPECT_EQ(w.prompt.last(), "修改成功！");
        return x->result();
    };
    list->changeAppointment();
    EXPECT_EQ(w.count("x_yyb"), 2);
    EXPECT_EQ(w.scalar("select sfjs from x_yyb where djh= :d", {{":d", number}}).toString(), "是");
    // The changed row stays selected after the list is read again.
    EXPECT_EQ(list->grid()->currentIndex().row(), 1);

    // 7777 is now "是", so the "否" filter leaves only 8001.
    list->stateFilter()->setCurrentText("否");
    ASSERT_TRUE(list->query());
    EXPECT_EQ(column(rowsOf(*list->model()), "khkh"), QStringList{"8001"});

    // "删除" asks first.
    list->setCurrentRow(0);
    // No answer is queued, so this delete is declined and both rows remain.
    list->deleteAppointment();
    EXPECT_EQ(w.count("x_yyb"), 2);
    w.prompt.answers = {true};
    list->deleteAppointment();
    EXPECT_EQ(w.count("x_yyb"), 1);
    // 8001 was the only row the "否" filter showed, so the list is now empty.
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(list->countLabel()->text(), "0");
    // Nothing listed: change and delete do nothing.
    list->changeAppointment();
    list->deleteAppointment();
    // Only the add and change dialogs were opened; with nothing listed, change and delete opened
    // none.
    EXPECT_TRUE(dialogs.seen.size() == 2);

    // A from-date that is not a full date stops the query and names the bad text.
    list->fromDate()->setText("2024-3-");
    EXPECT_FALSE(list->query());
    EXPECT_EQ(w.prompt.last(), "预约日期不是有效的日期：2024-3-");
}

TEST(EventDialogs, TheCounterCopyRecordsTheMemberShownThere) {
    TestWorld w;
    // The card provider captures card by reference, so clearing it later gives the dialog an empty
    // card number.
    QString card = "6001";
    TFormxzsjxh dialog(
        w.services, [&] { return card; }, [] { return QString("会员6001"); });
    EXPECT_EQ(dialog.objectName(), "TFormxzsjxh");
    EXPECT_EQ(dialog.windowTitle(), "新增事件");
    dialog.prepareAdd();
    // The due date starts at today's date.
    EXPECT_EQ(dialog.dueDate()->text(), "2024-03-05");
    dialog.eventName()->setEditText("术后复查");
    dialog.dueDate()->setText("2024-04-01");
    dialog.remark()->setText("第一次");
    look(&dialog, "TFormxzsjxh");
    dialog.confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Row row = w.db.row("select * from fy_fydqtsxmb").value();
    EXPECT_EQ(row.value("fykh").toString(), "6001");
    EXPECT_EQ(row.value("sjmc").toString(), "术后复查");
    EXPECT_EQ(row.value("sfcl").toString(), "否");
    // The new name is offered to every member from now on.
    TFormxzsj other(
        w.services, [] { return QString("6002"); }, [] { return QString(); });
    other.prepareAdd();
    EXPECT_GE(other.eventName()->findText("术后复查"), 0);

    card.clear();
    dialog.prepareAdd();
    dialog.eventName()->setEditText("生日");
    dialog.confirm();
    // With the card provider now returning an empty number, confirm is refused with this message.
    EXPECT_EQ(w.prompt.last(), "会员卡号不能为空！");
}

TEST(EventDialogs, TheCounterListsAddsChangesAndDeletesTheMemberEvents) {
    TestWorld w(true);
    TFormfykh counter(w.services);
    ScriptedDialogs dialogs;
    w.dialogs.answer = [&](QDialog& d) { return dialogs(&d); };
    MemberEventsPage* page = counter.eventsPage();
    page->addEvent();
    // With no member looked up, adding an event is refused.
    EXPECT_EQ(w.prompt.last(), "会员卡号不能为空！");

    counter.searchEdit()->setText("8001");
    counter.lookUp();
    dialogs.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormxzsjxh*>(d);
        EXPECT_NE(x, nullptr);
        x->eventName()->setEditText("疗程到期");
        x->dueDate()->setText("2024-03-20");
        x->confirm();
        return x->result();
    };
    page->addEvent();
    ASSERT_EQ(page->model()->rowCount(), 1);
    // The member's name is taken from the member looked up on the counter, not typed in the
    // dialog.
    EXPECT_EQ(w.scalar("select fyxm from fy_fydqtsxmb where fykh='8001'").toString(), "张三");

    page->grid()->setCurrentIndex(page->model()->index(0, 1));
    dialogs.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormxzsjxh*>(d);
        EXPECT_EQ(x->eventName()->currentText(), "疗程到期");
        EXPECT_EQ(x->dueDate()->text(), "2024-03-20");
        x->dueDate()->setText("2024-03-25");
        x->confirm();
        return x->result();
    };
    page->changeEvent();
    // dbDate turns the stored value into a QDate, whatever form the store keeps it in.
    EXPECT_EQ(dbDate(w.scalar("select dqrq from fy_fydqtsxmb")), QDate(2024, 3, 25));
    counter.pages()->setCurrentWidget(page);
    counter.resize(1200, 640);
    look(&counter, "TFormfykh-events");

    page->grid()->setCurrentIndex(page->model()->index(0, 1));
    w.prompt.answers = {true};
    page->deleteEvent();
    EXPECT_EQ(w.prompt.shown.last().text, "您确定要删除名称为：疗程到期的记录吗？");
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 0);
    EXPECT_EQ(page->model()->rowCount(), 0);
    counter.clearScreen();
    // Both the add and the change used the counter's copy of the event dialog.
    EXPECT_EQ(dialogs.seen, (QStringList{"TFormxzsjxh", "TFormxzsjxh"}));
}

} // namespace
