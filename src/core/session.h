#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>

class Database;
class Settings;

// Run-time values shared by every window for the life of the program.
struct Session {
    QString operatorCode = "admin"; // `userk`.`dm`, written into every `czy`
    QString operatorNumber = "001"; // `userk`.`userid`, part of every serial number
    bool loginAccepted = false;
    QDate lastLoginDate;
    // The functions (`s_…`) granted to the operator, read at log-in. Unset means every right: admin,
    // or a program run without a log-in (tests, tools). An operator whose grants could not be
    // read holds none.
    std::optional<QSet<QString>> grants;

    // Receipt heading and layout, from `fy_qtcsb`.
    int receiptLeftMargin = 2;
    int receiptCopies = 1;
    QString shopName = "沐岚美容";
    QString shopAddress = "（请在“其它设置”中填写地址）";
    QString shopPhone = "（请在“其它设置”中填写电话）";
    QString shopExtra;

    double lowBalanceThreshold = 0;
    double moneyPerPoint = 100;
    QString carryOver = "是";

    bool smsConnected = false;
    QString currentAppointment; // `x_yyb`.`djh` of the member at the counter, if any
};

// Reads the parameters row into the session and mirrors the points values into the settings
// (`strjfz`, `stryjezjf`). Called at start-up and after every parameter save.
void reloadParameters(Database& db, Session& session, Settings& settings);
