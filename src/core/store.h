#pragma once

#include <QString>

class Database;
class Clock;
class Settings;

// Opens (and on first start creates) the shop's database under the program's folder: SQLite at
// `home/dat/ravozad.db` unless the settings name a PostgreSQL server. Brings the schema up to date,
// seeds a new database and creates the connection's working lists.
bool openStore(Database& db, const QString& home, const Settings& settings, const Clock& clock,
               QString* error, bool demo = true);

QString storeFilePath(const QString& home);

// The program's folder: the one asked for (`--home`); for a program installed on the system (its
// executable in a `bin` folder beside `share/mulan`) the user's own data folder, so each user of
// the PC keeps a shop of his own and nothing is written under the system's folders even when run
// as root; otherwise the executable's folder when writable (a copy built or unpacked in place),
// else the user's data folder.
QString programHome(const QString& requested, const QString& executableFolder, const QString& userDataFolder);
