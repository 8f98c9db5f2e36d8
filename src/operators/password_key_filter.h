#pragma once

#include <QObject>
#include <functional>

#include "core/key_filter.h"

class QLineEdit;
class Prompt;

// Lets only digits, Backspace, Esc and Enter reach a password field; any other typed character
// (also a control character such as Ctrl+V) is dropped with "密码为数字且最大长度为7位"; keys
// that type nothing (arrows, Delete, Tab) keep their usual effect. Enter is never typed into the field: it
// calls `onEnter` instead.
class PasswordKeyFilter : public QObject {
    Q_OBJECT
  public:
    PasswordKeyFilter(QLineEdit* edit, Prompt& prompt, std::function<void()> onEnter);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Prompt& prompt_;
    std::function<void()> onEnter_;
};
