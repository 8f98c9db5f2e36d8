/*
 * Gives the operators namespace a tr() over QObject::tr and brings in the shared readList and
 * writeAll helpers.
 */
#pragma once

#include <QObject>
#include <QString>

#include "core/operation.h"
#include "platform/database.h"
#include "platform/outcome.h"

namespace operators {

inline QString tr(const char* text) {
    return QObject::tr(text);
}

using ::readList;
using ::writeAll;

} // namespace operators
