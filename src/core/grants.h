#pragma once

#include <QString>
#include <optional>

#include "platform/outcome.h"

struct Session;

// An operation governed by a grant (the main-window function that opens its window, e.g. "s_fygl")
// refuses an operator who lacks it, so the rule holds whatever path led to the operation. The
// operator's grants are read into the session at log-in; admin holds every right.
std::optional<Refusal> refusalWithoutGrant(const Session& session, const QString& function);
