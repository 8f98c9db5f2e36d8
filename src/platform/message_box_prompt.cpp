/*
 * Shows Prompt's messages, questions and file choices as Qt message boxes and file dialogs, each
 * one blocking until the operator closes it. Every box is parented by activeParent, which prefers
 * the open modal dialog, then the active window, then the widget set at construction.
 */
#include "platform/message_box_prompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

// A modal dialog comes first so the box stays above it; with neither window, parent_ may still be
// null.
QWidget* MessageBoxPrompt::activeParent() const {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return parent_;
}

void MessageBoxPrompt::message(const QString& text, const QString& caption, Kind kind) {
    const QString title = caption.isEmpty() ? QStringLiteral("提示") : caption;
    switch (kind) {
    case Kind::Warning:
        QMessageBox::warning(activeParent(), title, text);
        break;
    case Kind::Error:
        QMessageBox::critical(activeParent(), title, text);
        break;
    default:
        QMessageBox::information(activeParent(), title, text);
        break;
    }
}

bool MessageBoxPrompt::ask(const QString& text, const QString& caption) {
    // No is the default button, so Enter alone answers No; any result but Yes gives false.
    return QMessageBox::question(activeParent(), caption.isEmpty() ? QStringLiteral("询问") : caption, text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString MessageBoxPrompt::saveFileName(const QString& caption, const QString& filter) {
    // Overwrite is asked by the caller with its own words, so the dialog must not ask too.
    return QFileDialog::getSaveFileName(activeParent(), caption, QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString MessageBoxPrompt::folderName(const QString& caption) {
    return QFileDialog::getExistingDirectory(activeParent(), caption);
}

void MessageBoxPrompt::openFile(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
