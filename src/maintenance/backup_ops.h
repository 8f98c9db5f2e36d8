#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "maintenance/store_copy.h"

class Database;
class Settings;
struct Session;

// The manual backup's file in a chosen folder; a new backup there replaces the previous one.
QString manualBackupFile(const StoreCopier& copier, const QString& folder);

// The checks before a manual backup, in order: the folder exists, and it is not the program's own
// data folder. Returns the backup file to write.
Outcome<QString> checkBackupFolder(const StoreCopier& copier, const QString& home, const QString& folder);

// Writes a copy of the live store to `file` under a temporary name beside it, reads it back, makes
// it the owner's only and renames it into place in one step: an older file of that name is replaced
// only by a copy known to be good. Runs off the window thread.
Outcome<Done> writeCheckedCopy(StoreCopier& copier, const QString& file, CopyCheck check);

// The checks before a restore, in order: the store can be restored by the program, the file exists
// and is not the live store itself.
Outcome<Done> checkRestoreSource(const StoreCopier& copier, const QString& chosen);

// The window's backup and restore ("s_sjbf"), each refusing an operator without that grant before
// it does anything. The backup writes a fully checked copy to `file` (off the window thread); a
// restore stages the chosen copy (off the window thread) and then installs it on the program's
// connection (on the window thread).
Outcome<Done> backUp(const Session& session, StoreCopier& copier, const QString& file);
Outcome<QString> stageRestore(const Session& session, StoreCopier& copier, const QString& chosen);
Outcome<Done> installRestore(const Session& session, StoreCopier& copier, Database& db,
                             const QString& staged);

// The automatic copy's name: the hour it was made ("yyyyMMddHH") followed by "ravOzad" and the
// store's ending.
QString automaticBackupName(const QDateTime& when, const QString& suffix);

struct AutomaticBackup {
    bool made = false;     // false where this counter makes no automatic copy
    bool replaced = false; // the copy replaced one made earlier in the same hour
    QString file;          // the copy made
    QStringList removed;   // older copies removed to keep the newest `keep`
};

// The copy made as the program ends, named for the hour: a later close within the same hour
// replaces that hour's copy. Written and checked like a manual one, so an earlier copy of the hour
// is replaced only by a good one; after that only the newest `keep` automatic copies stay. Files of
// the folder that are not automatic copies are never touched.
Outcome<AutomaticBackup> automaticBackup(StoreCopier& copier, const QString& folder, const QDateTime& now,
                                         int keep);

// The automatic backup as the program runs it at shutdown: whether it runs, the folder and the
// number of copies from the settings (on a shared server only the counter marked for it backs up).
// A failure is kept in a note in the program's folder, shown at the next start.
Outcome<AutomaticBackup> runAutomaticBackup(const QString& home, const Settings& settings,
                                            const QDateTime& now);

// The failure note of the last automatic backup, removed as it is read.
std::optional<QString> takeAutomaticBackupFailure(const QString& home);
