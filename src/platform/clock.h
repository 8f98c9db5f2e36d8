#pragma once

#include <QDate>
#include <QDateTime>

// Today and now. Serials, birthdays, validity and reminder dates all depend on it, so tests fix it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
};

class FixedClock : public Clock {
  public:
    explicit FixedClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& now) { now_ = now; }

  private:
    QDateTime now_;
};
