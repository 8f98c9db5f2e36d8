#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/outcome.h"

class Clock;
class Database;
class Settings;

// How thoroughly a copy is read back before it counts as good: a manual backup and a restore read
// every page; the automatic copy at shutdown takes the quicker structural check.
enum class CopyCheck { Quick, Full };

// The steps of putting a restored copy in place of the live store, in order. A power cut may stop
// a restore after any of them; the next start finishes or undoes it (see openStore).
enum class RestoreStep {
    Closed,   // the program's connection is closed
    SetAside, // the live store is renamed to the set-aside copy: no live file until the next step
    InPlace,  // the staged copy is renamed to the live store
    Synced,   // both renames are written through to the disk
};

// Makes and brings back copies of the shop's database. The embedded SQLite store is copied through
// SQLite (VACUUM INTO, one read transaction) while the program keeps its connection open; a
// PostgreSQL store is dumped with `pg_dump -Fc` and brought back by the server's administrator with
// `pg_restore` (the program refuses to restore it). Everything but installRestore() runs off the
// window thread and never touches the program's connection.
class StoreCopier {
  public:
    virtual ~StoreCopier() = default;

    // Called after each step of installRestore(); tests stop a restore there as a power cut would.
    std::function<void(RestoreStep)> afterRestoreStep;

    // The file name ending of a copy (".db" for SQLite).
    virtual QString suffix() const = 0;
    // The live store, when it is a file (empty otherwise).
    virtual QString liveFile() const = 0;
    // Writes a consistent copy of the live store to `target`, which must not exist yet; the file is
    // the owner's only from its creation.
    virtual Outcome<Done> makeCopy(const QString& target) = 0;
    // Reads a copy back: readable, undamaged, of a schema version this program can open and with
    // every table and system row the program needs.
    virtual Outcome<Done> checkCopy(const QString& file, CopyCheck check) = 0;
    // Why this store cannot be restored by the program; Done when it can.
    virtual Outcome<Done> canRestore() const = 0;
    // Brings a chosen copy next to the live store and checks it there; returns the staged file. A
    // file that another program is writing, or that was left by a program that did not close
    // normally (its journal lies beside it), is refused: its bytes may hold writes that never
    // committed. The copy is read through SQLite, never as bare bytes.
    virtual Outcome<QString> stageRestore(const QString& chosen) = 0;
    // On the window thread: closes the program's connection, puts the staged copy in place of the
    // live store (keeping the old one aside), and reopens. When the reopening fails the old store is
    // put back and reopened, and the refusal says why.
    virtual Outcome<Done> installRestore(Database& db, const QString& staged) = 0;
};

// The copier for the store the settings name.
Outcome<std::shared_ptr<StoreCopier>> storeCopier(const QString& home, const Settings& settings,
                                                  const Clock& clock);

// How the counter runs `pg_dump` for the server the settings name: the password only in the
// environment (a command line is readable by every local user), never prompted for.
QStringList pgDumpArguments(const Settings& settings, const QString& target);
QProcessEnvironment pgDumpEnvironment(const Settings& settings);
