#pragma once

#include <QFile>
#include <QString>

// Files that hold members' data (the store, its copies, the log) are the owner's only from the
// moment they exist: created with that mode, never made private by a chmod after other users could
// already have opened them.

// Makes `path` and any missing folders above it, each readable by the owner only. An existing
// folder is left as it is. False when a folder cannot be made.
bool makePrivateFolder(const QString& path);

// Creates `path`, which must not exist yet, as an empty file readable and writable by the owner
// only. False, with the reason, when it exists or cannot be made.
bool createPrivateFile(const QString& path, QString* error = nullptr);

// Opens `file` for writing; when the open creates it, it is created owner-only.
bool openPrivate(QFile& file, QIODevice::OpenMode mode);

// Writes the file's data through to the disk.
bool syncFile(const QString& path);

// Writes a folder's entries (renames, new and removed files) through to the disk, so a rename is
// not lost in a power cut after it returned.
bool syncFolder(const QString& path);
