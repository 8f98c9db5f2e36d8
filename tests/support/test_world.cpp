#include "support/test_world.h"

#include "core/store.h"

#include <QDir>
#include <stdexcept>

namespace {
int nextConnection = 0;
}

TestWorld::TestWorld(bool demo)
    : settings(QDir(dir.path()).filePath("mulan.ini")),
      clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0))),
      db(QString("test%1").arg(++nextConnection)),
      services{db, session, settings, clock, prompt, sms, reports} {
    settings.admin_password = kTestAdminPassword;
    QString error;
    if (!openStore(db, dir.path(), settings, clock, &error, demo))
        throw std::runtime_error(("cannot open the test database: " + error).toStdString());
    reloadParameters(db, session, settings);
}

TestWorld::~TestWorld() { db.close(); }

int TestWorld::count(const QString& table, const QString& where, const Params& params) {
    return db.scalar("select count(*) from " + table + (where.isEmpty() ? QString() : " where " + where), params)
        .toInt();
}
