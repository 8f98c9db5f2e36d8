#pragma once

#include <QStringList>

#include "platform/outcome.h"

class Prompt;
class QComboBox;
class QWidget;

// A filter box of names (schemes, categories) whose first, empty entry means "all". A list that
// could not be read is shown as an error and leaves only the empty entry.
QComboBox* nameFilterBox(Prompt& prompt, const Outcome<QStringList>& names, const QString& objectName,
                         QWidget* parent);

// A box of names (levels, employees) that also takes typed text: no "all" entry, it starts empty,
// and an empty box means no filter. A list that could not be read is shown as an error.
QComboBox* typedNameBox(Prompt& prompt, const Outcome<QStringList>& names, const QString& objectName,
                        QWidget* parent);
