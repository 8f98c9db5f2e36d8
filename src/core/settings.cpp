/*
 * Keeps the program's settings as text fields, read from and written to an INI-style file through
 * one table of (section, name, member) entries. load fills the fields that table lists; save
 * writes every listed field back in table order. overrideDatabase lets a command-line address
 * replace the connection fields for this run while keeping the file's values in `fileDatabase_`,
 * so a later save writes the file's connection back unchanged. The other methods interpret the
 * text fields: the receipt printer, whether a server is used, backup on close, and problems with
 * the connection settings.
 */
#include "core/settings.h"

#include "platform/receipt_printer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

Settings::Settings(QString path) : path_(std::move(path)) {}

// save writes the entries in this order and starts a new heading each time the section changes.
// Each section's entries must therefore stay together, or its heading would be written twice.
const QList<Settings::Key>& Settings::keys() {
    static const QList<Key> all = {
        {"judge", "server_name", &Settings::server_name},
        {"judge", "strfd", &Settings::strfd},
        {"judge", "strzdjf", &Settings::strzdjf},
        {"judge", "strlab1", &Settings::strlab1},
        {"judge", "strlab2", &Settings::strlab2},
        {"judge", "strlab3", &Settings::strlab3},
        {"judge", "strlab4", &Settings::strlab4},
        {"judge", "strlab5", &Settings::strlab5},
        {"judge", "strjfz", &Settings::strjfz},
        {"judge", "stryjezjf", &Settings::stryjezjf},
        {"judge", "strfdxr", &Settings::strfdxr},
        {"judge", "strdxgg", &Settings::strdxgg},
        {"judge", "icom", &Settings::icom},
        {"judge", "strdxnr", &Settings::strdxnr},
        {"judge", "strsendyx", &Settings::strsendyx},
        {"judge", "strautopath", &Settings::strautopath},
        {"judge", "strjczy", &Settings::strjczy},
        {"judge", "autobackup_keep", &Settings::autobackup_keep},
        {"judge", "autobackup_on_close", &Settings::autobackup_on_close},
        {"judge", "admin_password", &Settings::admin_password},
        {"judge", "report_font", &Settings::report_font},
        {"database", "driver", &Settings::db_driver},
        {"database", "host", &Settings::db_host},
        {"database", "port", &Settings::db_port},
        {"database", "name", &Settings::db_name},
        {"database", "user", &Settings::db_user},
        {"database", "password", &Settings::db_password},
        {"database", "sslmode", &Settings::db_sslmode},
        {"database", "connect_timeout", &Settings::db_connect_timeout},
        {"receipt", "mode", &Settings::receipt_mode},
        {"receipt", "device", &Settings::receipt_device},
        {"receipt", "width", &Settings::receipt_width},
        {"receipt", "encoding", &Settings::receipt_encoding},
        {"receipt", "drawer", &Settings::receipt_drawer},
    };
    return all;
}

ReceiptPrinterSettings Settings::receiptPrinter() const {
    ReceiptPrinterSettings r;
    r.escpos = receipt_mode.trimmed().compare("escpos", Qt::CaseInsensitive) == 0;
    r.device = receipt_device.trimmed();
    // Any width other than "80", including empty, gives 58 mm.
    r.widthMm = receipt_width.trimmed() == "80" ? 80 : 58;
    r.encoding =
        receipt_encoding.trimmed().isEmpty() ? QStringLiteral("GB18030") : receipt_encoding.trimmed();
    const QString d = receipt_drawer.trimmed().toLower();
    // Case-insensitive through toLower: "True", "1", "YES" and '是' open the drawer; anything else,
    // including empty, does not.
    r.drawer = d == "true" || d == "1" || d == "yes" || d == QStringLiteral("是");
    return r;
}

bool Settings::usesServer() const {
    const QString d = db_driver.trimmed().toLower();
    return d == "postgresql" || d == "postgres" || d == "pgsql" || d == "qpsql";
}

namespace {

// The connection settings a command line may replace, in one place for the override and the save.
constexpr QString Settings::*kDatabaseFields[] = {
    &Settings::db_driver, &Settings::db_host,     &Settings::db_port,    &Settings::db_name,
    &Settings::db_user,   &Settings::db_password, &Settings::db_sslmode, &Settings::db_connect_timeout,
};

} // namespace

// Returns the first problem as a message, or an empty string when both values are usable; an empty
// sslmode or timeout passes. For example, a timeout of "0" parses but is below 1, and "abc" fails
// to parse; both give the timeout message.
QString Settings::databaseSettingsProblem() const {
    static const QStringList modes{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    if (!db_sslmode.trimmed().isEmpty() && !modes.contains(db_sslmode.trimmed()))
        return QStringLiteral("数据库设置 sslmode 的值“%1”无法识别，可用的值：%2。")
            .arg(db_sslmode, modes.join(QStringLiteral("、")));
    bool number = false;
    const int seconds = db_connect_timeout.trimmed().toInt(&number);
    if (!db_connect_timeout.trimmed().isEmpty() && (!number || seconds < 1 || seconds > 600))
        return QStringLiteral("数据库设置 connect_timeout 应为 1 到 600 之间的秒数，现在是“%1”。")
            .arg(db_connect_timeout);
    return {};
}

bool Settings::backsUpOnClose() const {
    const QString v = autobackup_on_close.trimmed().toLower();
    // With no value set, backups on close happen only for a file database, not for a server.
    if (v.isEmpty()) return !usesServer();
    return v == "true" || v == "1" || v == "yes" || v == "on";
}

// The address is applied to a copy, so a rejected address leaves every field of this object as it
// was. "sqlite" changes only the driver; the other connection fields keep their current values.
bool Settings::overrideDatabase(const QString& address, QString* error) {
    const QString text = address.trimmed();
    Settings chosen = *this;
    if (text.compare("sqlite", Qt::CaseInsensitive) == 0) {
        chosen.db_driver = "sqlite";
    } else {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // The path gives the database name without its leading slash: "/shop" gives "shop", while
        // "" or "/a/b" is rejected below.
        const QString name = url.path().mid(1);
        if (!url.isValid() || (scheme != "postgresql" && scheme != "postgres") || name.isEmpty() ||
            name.contains('/')) {
            if (error)
                *error =
                    QStringLiteral("无法识别的数据库地址（应为 postgresql://用户@主机:端口/数据库名）：") +
                    url.toString(QUrl::RemovePassword);
            return false;
        }
        if (!url.password().isEmpty()) {
            if (error)
                *error = QStringLiteral("命令行的数据库地址里不能写密码：本机的其他用户都能看到命令行。"
                                        "请把密码写在 ~/.pgpass 文件中，或写在设置文件 %1 的 [database] 组的 "
                                        "password 项中。")
                             .arg(QFileInfo(path_).fileName());
            return false;
        }
        chosen.db_driver = "postgresql";
        chosen.db_host = url.host();
        // A missing port in the address becomes 5432.
        chosen.db_port = QString::number(url.port(5432));
        chosen.db_name = name;
        chosen.db_user = url.userName();
        // No password from the file carries over to the address given.
        chosen.db_password.clear();
        const QUrlQuery query(url);
        // An unknown query key rejects the whole address, not just that option.
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (key == QLatin1String("sslmode")) {
                chosen.db_sslmode = value;
            } else if (key == QLatin1String("connect_timeout")) {
                chosen.db_connect_timeout = value;
            } else {
                if (error)
                    *error =
                        QStringLiteral("数据库地址中的选项“%1”无法识别（可用 sslmode、connect_timeout）。")
                            .arg(key);
                return false;
            }
        }
        // The checks run on the copy, so an sslmode or timeout taken from the address is validated
        // before anything is applied.
        if (const QString problem = chosen.databaseSettingsProblem(); !problem.isEmpty()) {
            if (error) *error = problem;
            return false;
        }
    }
    // Only the first override records the file's values, so repeated overrides keep the file's
    // connection. The list follows kDatabaseFields' order, which save relies on when restoring by
    // index.
    if (fileDatabase_.isEmpty())
        for (auto field : kDatabaseFields)
            fileDatabase_ << this->*field;
    for (auto field : kDatabaseFields)
        this->*field = chosen.*field;
    return true;
}

// Returns false only when there is no path or the file cannot be opened. Lines are trimmed; those
// starting with ';' or '#' are skipped, as are lines without '=' or with nothing before it.
// Section names are lowercased and key names matched without case. Unknown keys are ignored, a
// repeated key keeps its last value, and fields absent from the file keep their current values.
bool Settings::load() {
    QFile f(path_);
    if (path_.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq <= 0) continue;
        QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        QString group = section;
        // Earlier versions kept the connection in "judge" as db_driver, db_host, ...
        if (section == "judge" && name.startsWith("db_", Qt::CaseInsensitive)) {
            group = "database";
            // For example, "db_host" under [judge] is stored as "host" under [database].
            name = name.mid(3);
        }
        for (const auto& k : keys()) {
            if (group == QLatin1String(k.section) &&
                name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
                this->*k.field = value;
                break;
            }
        }
    }
    return true;
}

// Writes a copy in which the connection fields are restored from `fileDatabase_`, so an override
// from the command line never reaches the file. `admin_password` is left out once
// `factoryPasswordRetired_` is set. QSaveFile replaces the file only on commit.
bool Settings::save() const {
    if (path_.isEmpty()) return false;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    Settings file = *this;
    if (!fileDatabase_.isEmpty())
        for (qsizetype i = 0; i < fileDatabase_.size(); ++i)
            file.*kDatabaseFields[i] = fileDatabase_[i];
    QByteArray out;
    QByteArray section;
    for (const auto& k : keys()) {
        if (k.field == &Settings::admin_password && factoryPasswordRetired_) continue;
        if (section != k.section) {
            section = k.section;
            // The first entries belong to "judge", so the file opens with "[Judge]"; every later
            // heading is preceded by a blank line.
            out += section == "judge" ? "[Judge]\n" : "\n[" + section + "]\n";
        }
        out += QByteArray(k.name) + "=" + (file.*k.field).toUtf8() + "\n";
    }
    f.write(out);
    // On a failed commit the existing file is left as it was, and false is returned.
    if (!f.commit()) return false;
    // It holds the database password: readable by the owner only.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
