#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/operation.h"
#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// What a name-keyed save did: updated the row of that name or inserted a new one, and the
// message to show (empty for none).
struct Saved {
    bool updated = false;
    QString message;
};

namespace basicdata {

inline QString tr(const char* text) {
    return QObject::tr(text);
}

inline bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Converts a number field; text the key filter let through but that is no number ("1.2.3") is
// refused with a message naming the field, before anything is written.
std::optional<Refusal> readNumber(const QString& text, const QString& caption, const QString& field,
                                  double* out);

// One column of every row the statement reads, as text (the names a choice list offers).
Outcome<QStringList> readTexts(Database& db, const QString& sql, const QString& field,
                               const Params& params = {});

using ::likePrefix;
using ::readList;
using ::writeAll;

} // namespace basicdata
