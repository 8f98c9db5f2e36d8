/*
 * Limits a line edit to seven masked characters and filters its key presses. The filter is
 * parented to the edit and decides, key by key, whether the press reaches the field, is swallowed,
 * or calls onEnter.
 */
#include "operators/password_key_filter.h"

#include "platform/prompt.h"

#include <QKeyEvent>
#include <QLineEdit>

PasswordKeyFilter::PasswordKeyFilter(QLineEdit* edit, Prompt& prompt, std::function<void()> onEnter)
    : QObject(edit), prompt_(prompt), onEnter_(std::move(onEnter)) {
    edit->setMaxLength(7);
    maskWithStars(edit);
    edit->installEventFilter(this);
}

bool PasswordKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (onEnter_) onEnter_();
        return true;
    }
    const QString text = key->text();
    // Keys that carry no text, and the listed editing keys, pass through unchanged. Below, only
    // single-digit text is allowed, so a key that produces several characters at once is refused
    // too.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape ||
        key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return QObject::eventFilter(watched, event);
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return QObject::eventFilter(watched, event);
    prompt_.warn(tr("密码为数字且最大长度为7位"));
    return true;
}
