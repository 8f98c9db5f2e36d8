#include "reminders/reminders_install.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "core/main_window.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "reminders/appointment_window.h"
#include "reminders/reminder_ops.h"
#include "reminders/reminder_window.h"

QWidget* showReminderWindow(MainWindow& main) {
    TFormxtts* open = nullptr;
    for (QMdiSubWindow* frame : main.mdiArea()->subWindowList()) {
        if (auto* reminders = qobject_cast<TFormxtts*>(frame->widget())) {
            open = reminders;
            continue;
        }
        frame->close();
    }
    if (open) {
        open->refresh();
        return open;
    }
    return main.showChild(new TFormxtts(main.services()), true);
}

void runReminderCheck(MainWindow& main) {
    Services& s = main.services();
    const Outcome<bool> due = remindersDue(s.db, s.session, s.clock.today());
    if (!due) {
        s.prompt.error(due.message(), due.refusal().caption);
        return;
    }
    if (due.value()) showReminderWindow(main);
}

void installReminders(MainWindow& main) {
    main.registerWindow("N7", [](MainWindow& m) { return new TFormyygl(m.services()); });
    main.setReminderCheck([&main] { runReminderCheck(main); });
    // Asked for by name, the reminders show even on a day with nothing due, so the follow-ups
    // and events can be looked at and the button never seems to do nothing.
    if (QPushButton* button = main.navigatorButton(QObject::tr("提醒信息查询"))) {
        button->disconnect(&main);
        QObject::connect(button, &QPushButton::clicked, &main, [&main] { showReminderWindow(main); });
    }
}
