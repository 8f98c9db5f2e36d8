#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// Answers the dialogs a window opens, in the order given, and records their names; an unexpected
// one fails the test and is rejected. Hand the world's dialog runner to it.
struct ScriptedDialogs {
    QList<std::function<int(QDialog*)>> steps;
    QStringList seen;
    int operator()(QDialog* dialog) {
        seen << dialog->objectName();
        if (steps.isEmpty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
            return QDialog::Rejected;
        }
        return steps.takeFirst()(dialog);
    }
};
