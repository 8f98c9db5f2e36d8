/*
 * Builds the two kinds of name combo box used as statistics filters. When the names could not be
 * read, it shows the error through the prompt and still returns a usable box.
 */
#include "core/filter_box.h"

#include "platform/prompt.h"

#include <QComboBox>
#include <QObject>

QComboBox* nameFilterBox(Prompt& prompt, const Outcome<QStringList>& names, const QString& objectName,
                         QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumWidth(110);
    box->addItem(QString());
    if (names)
        box->addItems(names.value());
    else
        prompt.error(names.message(), QObject::tr("错误"));
    // Index 0 is the empty "all" entry, which exists even when the names failed to load.
    box->setCurrentIndex(0);
    return box;
}

QComboBox* typedNameBox(Prompt& prompt, const Outcome<QStringList>& names, const QString& objectName,
                        QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumWidth(110);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (names)
        box->addItems(names.value());
    else
        prompt.error(names.message(), QObject::tr("错误"));
    // Starts with no selection and empty text even though items exist; NoInsert keeps typed text
    // out of the list.
    box->setCurrentIndex(-1);
    box->clearEditText();
    return box;
}
