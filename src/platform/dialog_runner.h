#pragma once

#include <functional>

class QDialog;

// Runs a modal dialog and returns its result (QDialog::Accepted or Rejected). Every window opens its
// dialogs through the one in Services, so that a headless run answers them instead of blocking.
class DialogRunner {
  public:
    virtual ~DialogRunner() = default;
    virtual int run(QDialog& dialog) = 0;
};

// Headless runs: each dialog is handed to `answer`, which fills and confirms or closes it and
// returns the result; with no answer set, a dialog is declined as if cancelled.
class ScriptedDialogRunner : public DialogRunner {
  public:
    std::function<int(QDialog&)> answer;
    int run(QDialog& dialog) override { return answer ? answer(dialog) : 0; }
};
