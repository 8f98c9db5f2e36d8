/*
 * Appends timestamped one-line entries to a private log file; write() formats each line outside
 * the lock, then under the mutex rotates the file into numbered copies when the next line would
 * pass the size limit, and appends.
 */
#include "platform/rotating_log.h"

#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

RotatingLog::RotatingLog(QString folder, Options options, std::function<QDateTime()> now)
    : folder_(std::move(folder)), options_(options), now_(std::move(now)) {
    // At least one copy is kept, so rotate() always has mulan.log.1 to move the current file into.
    if (options_.keep < 1) options_.keep = 1;
    // The log names members and amounts: the owner's only. Logs of earlier versions were not.
    if (QFileInfo::exists(filePath()))
        QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString RotatingLog::filePath() const {
    return QDir(folder_).filePath(QStringLiteral("mulan.log"));
}

QString RotatingLog::rotatedPath(int n) const {
    return filePath() + QLatin1Char('.') + QString::number(n);
}

void RotatingLog::rotate() {
    // The oldest goes first and renames run from the highest number down, because each rename
    // needs its target gone; copies that do not exist yet simply fail to rename.
    QFile::remove(rotatedPath(options_.keep));
    for (int n = options_.keep - 1; n >= 1; --n)
        QFile::rename(rotatedPath(n), rotatedPath(n + 1));
    QFile::rename(filePath(), rotatedPath(1));
}

void RotatingLog::write(const QString& topic, const QString& text) {
    QString flat = text;
    // CRLF is replaced before a lone '\n', so a Windows line break becomes one separator, not two.
    flat.replace(QLatin1String("\r\n"), QLatin1String(" / "))
        .replace(QLatin1Char('\n'), QLatin1String(" / "));
    const QDateTime when = now_ ? now_() : QDateTime::currentDateTime();
    const QByteArray line = (when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1String(" [") +
                             topic + QLatin1String("] ") + flat + QLatin1Char('\n'))
                                .toUtf8();

    QMutexLocker lock(&mutex_);
    if (!makePrivateFolder(folder_)) return;
    const qint64 size = QFileInfo(filePath()).size();
    // A missing or empty file never rotates, so a line longer than maxBytes still lands, whole, in
    // a fresh file.
    if (size > 0 && size + line.size() > options_.maxBytes) rotate();
    QFile file(filePath());
    if (!openPrivate(file, QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(line);
}
