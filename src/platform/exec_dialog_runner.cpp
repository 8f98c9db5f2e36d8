/*
 * Runs the dialog modally and returns exec's result code.
 */
#include "platform/exec_dialog_runner.h"

#include <QDialog>

int ExecDialogRunner::run(QDialog& dialog) {
    return dialog.exec();
}
