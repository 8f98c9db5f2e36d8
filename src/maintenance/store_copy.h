#pragma once

#include <QString>
#include <memory>

#include "platform/outcome.h"

class Clock;
class Database;
class Settings;

// How thoroughly a copy is read back before it counts as good: a manual backup and a restore read
// every page; the automatic copy at shutdown takes the quicker structural check.
enum class CopyCheck { Quick, Full };

// Makes and brings back copies of the shop's database. The embedded SQLite store copies its file
// while the program keeps its connection open; a PostgreSQL store would dump with `pg_dump -Fc` and
// bring back with `pg_restore --single-transaction --exit-on-error`, refused while another counter is
// connected. Everything but installRestore() runs off the window thread and never touches the
// program's connection.
class StoreCopier {
  public:
    virtual ~StoreCopier() = default;

    // The file name ending of a copy (".db" for SQLite).
    virtual QString suffix() const = 0;
    // The live store, when it is a file (empty otherwise).
    virtual QString liveFile() const = 0;
    // Writes a consistent copy of the live store to `target`, which must not exist yet.
    virtual Outcome<Done> makeCopy(const QString& target) = 0;
    // Reads a copy back: readable, undamaged, of a schema version this program can open and with
    // every table and system row the program needs.
    virtual Outcome<Done> checkCopy(const QString& file, CopyCheck check) = 0;
    // Brings a chosen copy next to the live store and checks it there; returns the staged file.
    virtual Outcome<QString> stageRestore(const QString& chosen) = 0;
    // On the window thread: closes the program's connection, puts the staged copy in place of the
    // live store (keeping the old one aside), and reopens. When the reopening fails the old store is
    // put back and reopened, and the refusal says why.
    virtual Outcome<Done> installRestore(Database& db, const QString& staged) = 0;
};

// The copier for the store the settings name; a refusal for a backend without one yet.
Outcome<std::shared_ptr<StoreCopier>> storeCopier(const QString& home, const Settings& settings,
                                                  const Clock& clock);
