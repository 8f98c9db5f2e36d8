#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <functional>

// The program's log file, for support: one line per event, appended to `folder/mulan.log`. When a
// line would take the file past `maxBytes`, the file becomes `mulan.log.1` (older copies move up
// to `mulan.log.<keep>`, the oldest is dropped) and a new file starts, so the folder stays small
// however long the shop runs.
class RotatingLog {
  public:
    struct Options {
        qint64 maxBytes = 2 * 1024 * 1024;
        int keep = 5;
    };

    // `now` gives the time written at the start of each line (the wall clock when empty).
    RotatingLog(QString folder, Options options, std::function<QDateTime()> now = {});
    explicit RotatingLog(QString folder) : RotatingLog(std::move(folder), Options{}) {}

    // Appends "yyyy-MM-dd HH:mm:ss [topic] text". Line breaks in the text become " / ", so every
    // event stays on one line. A log that cannot be written never stops the program.
    void write(const QString& topic, const QString& text);

    QString folder() const { return folder_; }
    QString filePath() const;
    // The file of the n-th older copy (1 is the most recent).
    QString rotatedPath(int n) const;

  private:
    void rotate();

    QString folder_;
    Options options_;
    std::function<QDateTime()> now_;
    QMutex mutex_;
};
