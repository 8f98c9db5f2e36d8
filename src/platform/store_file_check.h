#pragma once

#include <QString>

class Database;

// Another program (a restore made at another counter of the same PC, or a file copied over the
// store) may put a new file in place of the one this program has open. The connection still reads
// and writes the old file, now renamed or deleted, and SQLite refuses every write on it; nothing
// the operator enters could be kept until the program starts again on the new file.

// True when the SQLite file under the connection is no longer the file at the store's path.
// Always false for a PostgreSQL connection or a closed one.
bool storeFileReplaced(Database& db);

// What the operator is told, by a write refused for it and by the main window's watch.
QString storeReplacedMessage();
