#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "maintenance/store_copy.h"

class Settings;

// The manual backup's file in a chosen folder; a new backup there replaces the previous one.
QString manualBackupFile(const StoreCopier& copier, const QString& folder);

// The checks before a manual backup, in order: the folder exists, and it is not the program's own
// data folder. Returns the backup file to write.
Outcome<QString> checkBackupFolder(const StoreCopier& copier, const QString& home, const QString& folder);

// Writes a copy of the live store to `file` under a temporary name beside it, reads it back, makes
// it the owner's only and renames it into place in one step: an older file of that name is replaced
// only by a copy known to be good. Runs off the window thread.
Outcome<Done> writeCheckedCopy(StoreCopier& copier, const QString& file, CopyCheck check);

// The checks before a restore, in order: the file exists and is not the live store itself.
Outcome<Done> checkRestoreSource(const StoreCopier& copier, const QString& chosen);

// The automatic copy's name: the hour it was made ("yyyyMMddHH") followed by "ravOzad" and the
// store's ending.
QString automaticBackupName(const QDateTime& when, const QString& suffix);

struct AutomaticBackup {
    bool made = false;     // false only where nothing is copied (a shared server)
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

// The automatic backup as the program runs it at shutdown: folder and number of copies from the
// settings. A failure is kept in a note in the program's folder, shown at the next start. Nothing
// is copied from a PostgreSQL server.
Outcome<AutomaticBackup> runAutomaticBackup(const QString& home, const Settings& settings,
                                            const QDateTime& now);

// The failure note of the last automatic backup, removed as it is read.
std::optional<QString> takeAutomaticBackupFailure(const QString& home);
