/*
 * Checks a session's grants before an operation and builds the refusal shown when a grant is
 * missing.
 */
#include "core/grants.h"

#include <QObject>

#include "core/session.h"

std::optional<Refusal> refusalWithoutGrant(const Session& session, const QString& function) {
    // A session without grants is not restricted.
    if (!session.grants || session.grants->contains(function)) return std::nullopt;
    return Refusal{QObject::tr("您没有此操作权限"), {}, QObject::tr("提示")};
}
