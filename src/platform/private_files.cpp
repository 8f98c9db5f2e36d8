/*
 * Creates folders and files with owner-only modes set at creation through POSIX calls, and pushes
 * data and folder entries to disk with fsync. The sync functions open the path read-only just to
 * fsync it.
 */
#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool makePrivateFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).path();
    // Parents are made first, recursing up to an existing folder or the root, whose parent path
    // equals itself.
    if (parent != clean && !makePrivateFolder(parent)) return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0) return true;
    // Another program may have made it in the meantime.
    return errno == EEXIST && QFileInfo(clean).isDir();
}

bool createPrivateFile(const QString& path, QString* error) {
    // O_EXCL makes the call fail when the path already exists, so an existing file is never reused
    // under a looser mode; 0600 is still narrowed by the umask.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno)) + ": " + path;
        return false;
    }
    ::close(fd);
    return true;
}

bool openPrivate(QFile& file, QIODevice::OpenMode mode) {
    return file.open(mode, kOwnerReadWrite);
}

bool syncFile(const QString& path) {
    return syncPath(path, O_RDONLY);
}

bool syncFolder(const QString& path) {
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}
