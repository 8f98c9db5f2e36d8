#pragma once

#include "platform/dialog_runner.h"

// The program's runner: shows the dialog and waits for the operator.
class ExecDialogRunner : public DialogRunner {
  public:
    int run(QDialog& dialog) override;
};
