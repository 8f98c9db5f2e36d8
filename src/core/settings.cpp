#include "core/settings.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QUrl>

Settings::Settings(QString path) : path_(std::move(path)) {}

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
    };
    return all;
}

bool Settings::usesServer() const {
    const QString d = db_driver.trimmed().toLower();
    return d == "postgresql" || d == "postgres" || d == "pgsql" || d == "qpsql";
}

bool Settings::backsUpOnClose() const {
    const QString v = autobackup_on_close.trimmed().toLower();
    if (v.isEmpty()) return !usesServer();
    return v == "true" || v == "1" || v == "yes" || v == "on";
}

bool Settings::overrideDatabase(const QString& address, QString* error) {
    const QString text = address.trimmed();
    QList<QString> values;
    if (text.compare("sqlite", Qt::CaseInsensitive) == 0) {
        values = {"sqlite", db_host, db_port, db_name, db_user, db_password};
    } else {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        const QString name = url.path().mid(1);
        if (!url.isValid() || (scheme != "postgresql" && scheme != "postgres") || name.isEmpty() ||
            name.contains('/')) {
            if (error)
                *error =
                    QStringLiteral("无法识别的数据库地址（应为 postgresql://用户@主机:端口/数据库名）：") +
                    url.toString(QUrl::RemovePassword);
            return false;
        }
        values = {"postgresql", url.host(),     QString::number(url.port(5432)),
                  name,         url.userName(), url.password()};
    }
    if (fileDatabase_.isEmpty()) fileDatabase_ = {db_driver, db_host, db_port, db_name, db_user, db_password};
    db_driver = values[0];
    db_host = values[1];
    db_port = values[2];
    db_name = values[3];
    db_user = values[4];
    db_password = values[5];
    return true;
}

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

bool Settings::save() const {
    if (path_.isEmpty()) return false;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    Settings file = *this;
    if (!fileDatabase_.isEmpty()) {
        file.db_driver = fileDatabase_[0];
        file.db_host = fileDatabase_[1];
        file.db_port = fileDatabase_[2];
        file.db_name = fileDatabase_[3];
        file.db_user = fileDatabase_[4];
        file.db_password = fileDatabase_[5];
    }
    QByteArray out;
    QByteArray section;
    for (const auto& k : keys()) {
        if (k.field == &Settings::admin_password && factoryPasswordRetired_) continue;
        if (section != k.section) {
            section = k.section;
            out += section == "judge" ? "[Judge]\n" : "\n[" + section + "]\n";
        }
        out += QByteArray(k.name) + "=" + (file.*k.field).toUtf8() + "\n";
    }
    f.write(out);
    if (!f.commit()) return false;
    // It holds the database password: readable by the owner only.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
