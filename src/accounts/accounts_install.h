#pragma once

#include <QString>

class MainWindow;
class QWidget;
struct Services;

// Registers "账户核对" (s_zhhd) with the main window.
void installAccounts(MainWindow& main);

// Opens "会员账户明细" of a card beside the window that asks for it (会员卡管理, the counter).
void openAccountStatement(Services& services, const QString& fykh, QWidget* from);
