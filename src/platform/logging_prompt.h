#pragma once

#include "platform/prompt.h"

class RotatingLog;

// Shows every message and question through another prompt and writes it to the log as well.
// Refusals and failures reach the operator only as messages, so this one place puts each of them
// in the log with its exact text.
class LoggingPrompt : public Prompt {
  public:
    LoggingPrompt(Prompt& inner, RotatingLog& log) : inner_(inner), log_(log) {}

    void message(const QString& text, const QString& caption, Kind kind) override;
    bool ask(const QString& text, const QString& caption) override;
    QString saveFileName(const QString& caption, const QString& filter) override {
        return inner_.saveFileName(caption, filter);
    }
    QString folderName(const QString& caption) override { return inner_.folderName(caption); }
    void openFile(const QString& path) override { inner_.openFile(path); }

  private:
    Prompt& inner_;
    RotatingLog& log_;
};
