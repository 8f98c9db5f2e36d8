/*
 * Returns the MULAN_VERSION value the build defines, as a QString.
 */
#include "core/version.h"

QString programVersion() {
    return QStringLiteral(MULAN_VERSION);
}
