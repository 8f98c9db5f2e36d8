#pragma once

#include <QString>
#include <optional>
#include <utility>

// Why an operation did not happen: the exact message for the operator, its caption, and the
// field that should take the focus (a name the window understands; empty for none).
struct Refusal {
    QString message;
    QString field;
    QString caption;
};

struct Done {};

// The result of an operation: either its value or a refusal. Nothing was written on a refusal.
template <class T = Done> class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}
    Outcome(Refusal refusal) : refusal_(std::move(refusal)) {}

    static Outcome refuse(const QString& message, const QString& field = {}, const QString& caption = {}) {
        return Outcome(Refusal{message, field, caption});
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T* operator->() const { return &*value_; }
    const Refusal& refusal() const { return refusal_; }
    QString message() const { return refusal_.message; }
    QString field() const { return refusal_.field; }

  private:
    std::optional<T> value_;
    Refusal refusal_;
};
