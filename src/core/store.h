#pragma once

#include <QString>

class Database;
class Clock;
class Settings;

// Opens (and on first start creates) the shop's database under the program's folder: SQLite at
// `home/dat/ravozad.db` unless the settings name a PostgreSQL server. Brings the schema up to date,
// seeds a new database and creates the connection's working lists.
bool openStore(Database& db, const QString& home, const Settings& settings, const Clock& clock, QString* error,
               bool demo = true);

QString storeFilePath(const QString& home);
