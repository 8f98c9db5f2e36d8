#include "core/settings.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

Settings::Settings(QString path) : path_(std::move(path)) {}

const QList<Settings::Key>& Settings::keys() {
    static const QList<Key> all = {
        {"server_name", &Settings::server_name},
        {"strfd", &Settings::strfd},
        {"strzdjf", &Settings::strzdjf},
        {"strlab1", &Settings::strlab1},
        {"strlab2", &Settings::strlab2},
        {"strlab3", &Settings::strlab3},
        {"strlab4", &Settings::strlab4},
        {"strlab5", &Settings::strlab5},
        {"strjfz", &Settings::strjfz},
        {"stryjezjf", &Settings::stryjezjf},
        {"strfdxr", &Settings::strfdxr},
        {"strdxgg", &Settings::strdxgg},
        {"icom", &Settings::icom},
        {"strdxnr", &Settings::strdxnr},
        {"strsendyx", &Settings::strsendyx},
        {"strautopath", &Settings::strautopath},
        {"strjczy", &Settings::strjczy},
        {"autobackup_keep", &Settings::autobackup_keep},
        {"db_driver", &Settings::db_driver},
        {"db_host", &Settings::db_host},
        {"db_port", &Settings::db_port},
        {"db_name", &Settings::db_name},
        {"db_user", &Settings::db_user},
        {"db_password", &Settings::db_password},
        {"admin_password", &Settings::admin_password},
        {"report_font", &Settings::report_font},
    };
    return all;
}

bool Settings::load() {
    QFile f(path_);
    if (path_.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool inJudge = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            inJudge = line.mid(1, line.size() - 2).trimmed().compare("judge", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inJudge) continue;
        const int eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        for (const auto& k : keys()) {
            if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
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
    QByteArray out = "[Judge]\n";
    for (const auto& k : keys()) {
        out += QByteArray(k.name) + "=" + (this->*k.field).toUtf8() + "\n";
    }
    f.write(out);
    if (!f.commit()) return false;
    // It holds the database password: readable by the owner only.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
