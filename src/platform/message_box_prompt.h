/*
 * Declares the Qt-backed prompt; the widget passed in or set later with setParent is only the
 * last-choice parent, used when no modal dialog or active window exists.
 */
#pragma once

#include "platform/prompt.h"

class QWidget;

// The prompt of the running program: Qt message boxes and file dialogs.
class MessageBoxPrompt : public Prompt {
  public:
    explicit MessageBoxPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text, const QString& caption, Kind kind) override;
    bool ask(const QString& text, const QString& caption) override;
    QString saveFileName(const QString& caption, const QString& filter) override;
    QString folderName(const QString& caption) override;
    void openFile(const QString& path) override;

  private:
    QWidget* activeParent() const;
    QWidget* parent_;
};
