#pragma once

#include <QList>
#include <QString>

// The counter's own settings: an INI file named after the program, section "judge". Every key is
// read at creation (missing keys take their default) and all keys are written, in a fixed order,
// on every save.
class Settings {
public:
    explicit Settings(QString path = {});

    QString path() const { return path_; }
    bool load();         // false when the file is missing or unreadable (defaults stay)
    bool save() const;   // false when the file cannot be written

    // Keys, in the order they are written.
    QString server_name = "127.0.0.1";
    QString strfd = "01";
    QString strzdjf = "1";
    QString strlab1, strlab2, strlab3, strlab4, strlab5;
    QString strjfz = "100";
    QString stryjezjf = "1";
    QString strfdxr = "N";
    QString strdxgg = "【沐岚美容】回复TD退订";
    QString icom = "1";
    QString strdxnr;
    QString strsendyx;
    QString strautopath;
    QString strjczy = "admin";
    QString autobackup_keep = "30"; // automatic copies kept in `strautopath`
    // Connection and secrets that used to be built into the program.
    QString db_driver = "QSQLITE";
    QString db_host = "127.0.0.1";
    QString db_port = "5432";
    QString db_name = "ravozad";
    QString db_user = "Admin";
    QString db_password = "r5t8m2k7q3w9";
    QString admin_password = "8888";
    // Font of printed and saved reports. Its glyphs map back to the characters drawn, so saved
    // PDFs can be searched and copied from; a family that is missing or does not is passed over.
    QString report_font = "WenQuanYi Micro Hei";

    // The PC's own address, looked up once at start; nothing reads it but the about box.
    QString localAddress;

private:
    struct Key {
        const char* name;
        QString Settings::*field;
    };
    static const QList<Key>& keys();
    QString path_;
};
