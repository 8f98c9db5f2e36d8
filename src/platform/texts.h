#pragma once

#include <QCoreApplication>
#include <QString>

// A message of the program's own, written in Simplified Chinese, passed through Qt's translation so
// that a translation could still replace it. Operations use this one; windows use their class's
// own tr().
inline QString tr(const char* text) {
    return QCoreApplication::translate("mulan", text);
}
