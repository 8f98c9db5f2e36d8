#pragma once

class MainWindow;
class QWidget;

// Registers "预约管理", the reminder check run after every accepted log-in, and the navigator's
// "提醒信息查询".
void installReminders(MainWindow& main);

// The check after a log-in: when a member has a birthday today or a low balance, the other
// function windows close and the reminder window shows (the open one is kept).
void runReminderCheck(MainWindow& main);
// Shows the reminder window whatever is due: the other function windows close, an open reminder
// window is read again. Returns it.
QWidget* showReminderWindow(MainWindow& main);
