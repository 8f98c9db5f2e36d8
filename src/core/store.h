#pragma once

#include <QString>

class Database;
class Clock;
class Settings;

// Opens (and on first start creates) the shop's database under the program's folder: SQLite at
// `home/dat/ravozad.db` unless the settings name a PostgreSQL server. Brings the schema up to date,
// seeds a new database and creates the connection's working lists. A restore that a crash stopped
// halfway is finished or undone first (recoverInterruptedRestore); `recovered` receives what was
// done, for the operator.
bool openStore(Database& db, const QString& home, const Settings& settings, const Clock& clock,
               QString* error, bool demo = true, QString* recovered = nullptr);

QString storeFilePath(const QString& home);
// Beside the live file while a restore puts a copy in its place: the checked copy waiting to be
// installed, and the store as it was before the restore (kept after it).
QString stagedRestorePath(const QString& home);
QString setAsideStorePath(const QString& home);

// A restore renames the live file aside and then the staged copy into its place. Stopped between
// the two, there is no live file: this puts the staged copy in place (finishing the restore) or,
// without one, the set-aside store back (undoing it), and says which; empty when nothing was
// interrupted. A staged copy left beside a live file (a restore stopped before it began installing)
// is removed. Never creates a store and never deletes the only copy of one.
QString recoverInterruptedRestore(const QString& home);

// The program's folder: the one asked for (`--home`); for a program installed on the system (its
// executable in a `bin` folder beside `share/mulan`) the user's own data folder, so each user of
// the PC keeps a shop of his own and nothing is written under the system's folders even when run
// as root; otherwise the executable's folder when writable (a copy built or unpacked in place),
// else the user's data folder.
QString programHome(const QString& requested, const QString& executableFolder, const QString& userDataFolder);
