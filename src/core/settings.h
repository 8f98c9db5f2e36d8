#pragma once

#include <QList>
#include <QString>

struct ReceiptPrinterSettings;

// The counter's own settings: an INI file named after the program. Section "judge" holds the
// counter's options; section "database" says which store the counter works on. Every key is read
// at creation (missing keys take their default) and all keys are written, in a fixed order, on
// every save.
class Settings {
  public:
    explicit Settings(QString path = {});

    QString path() const { return path_; }
    bool load();       // false when the file is missing or unreadable (defaults stay)
    bool save() const; // false when the file cannot be written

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
    // Whether this counter makes the automatic copy as it closes: "true" or "false"; empty is the
    // default, on for the store in the program's folder and off on a shared server, where one
    // counter is marked to back it up (with pg_dump).
    QString autobackup_on_close;
    bool backsUpOnClose() const;
    // The store: "sqlite" (the file in the program folder) or "postgresql" (a server several
    // counters share). An empty host is the local server's socket, an empty user the login name, and
    // an empty password lets the client library read the standard password file (~/.pgpass).
    QString db_driver = "sqlite";
    QString db_host;
    QString db_port = "5432";
    QString db_name = "ravozad";
    QString db_user;
    QString db_password;
    // How the link to the server is secured (libpq's sslmode: disable, allow, prefer, require,
    // verify-ca, verify-full; empty: prefer), and how many seconds a connection attempt may take.
    QString db_sslmode;
    QString db_connect_timeout = "5";
    bool usesServer() const;
    // Why the connection settings cannot be used (an unknown sslmode, a timeout that is no
    // number of seconds); empty when they can.
    QString databaseSettingsProblem() const;
    // A store named on the command line ("postgresql://user@host:port/name?sslmode=require&
    // connect_timeout=5" or "sqlite"): used for this run and never written back to the file. False,
    // with the reason, for an address that names neither, or that carries a password (every local
    // user can read a command line).
    bool overrideDatabase(const QString& address, QString* error);
    // The factory password of "admin" in a new store.
    QString admin_password = "8888";
    // Once admin's password was changed the factory value is no secret worth keeping in the clear:
    // it is no longer written to the file (a new store is still seeded with it).
    void retireFactoryPassword() { factoryPasswordRetired_ = true; }
    bool factoryPasswordRetired() const { return factoryPasswordRetired_; }
    // Font of printed and saved reports. Its glyphs map back to the characters drawn, so saved
    // PDFs can be searched and copied from; a family that is missing or does not is passed over.
    QString report_font = "WenQuanYi Micro Hei";
    // The receipt printer (section "receipt"): receipts go to the report engine ("report") or to a
    // thermal printer speaking ESC/POS ("escpos") at `receipt_device` (/dev/usb/lp0 or
    // tcp://host:port), on paper 58 or 80 mm wide, in the given encoding; `receipt_drawer` opens the
    // cash drawer under it after a cash payment.
    QString receipt_mode = "report";
    QString receipt_device = "/dev/usb/lp0";
    QString receipt_width = "58";
    QString receipt_encoding = "GB18030";
    QString receipt_drawer = "true";
    ReceiptPrinterSettings receiptPrinter() const;

    // The PC's own address, looked up once at start; nothing reads it but the about box.
    QString localAddress;

  private:
    struct Key {
        const char* section;
        const char* name;
        QString Settings::*field;
    };
    static const QList<Key>& keys();
    QString path_;
    bool factoryPasswordRetired_ = false;
    // What the file says of the store while the command line overrides it.
    QList<QString> fileDatabase_;
};
