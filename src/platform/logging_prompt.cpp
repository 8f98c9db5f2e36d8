#include "platform/logging_prompt.h"

#include "platform/rotating_log.h"

void LoggingPrompt::message(const QString& text, const QString& caption, Kind kind) {
    // Written before the box shows: a box left open when the program dies is still in the log.
    const char* topic = kind == Kind::Error ? "错误" : kind == Kind::Warning ? "警告" : "提示";
    log_.write(QString::fromUtf8(topic), text);
    inner_.message(text, caption, kind);
}

bool LoggingPrompt::ask(const QString& text, const QString& caption) {
    const bool yes = inner_.ask(text, caption);
    log_.write(QStringLiteral("询问"), text + (yes ? QStringLiteral(" → 是") : QStringLiteral(" → 否")));
    return yes;
}
