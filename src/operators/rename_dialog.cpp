/*
 * A modal dialog pre-filled with the operator's current name, capped at ten characters. name()
 * reads the field after it closes.
 */
#include "operators/rename_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormxgxm::TFormxgxm(const QString& name, QWidget* parent) : QDialog(parent) {
    setObjectName("TFormxgxm");
    setWindowTitle(tr("修改操作员姓名"));
    setModal(true);
    field_ = new QLineEdit(name, this);
    field_->setObjectName("loginuser");
    // The length cap is the only check here. An empty or blank name is returned as typed.
    field_->setMaxLength(10);
    auto* ok = new QPushButton(tr("确定"), this);
    auto* cancel = new QPushButton(tr("取消"), this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(tr("姓名"), this));
    layout->addWidget(field_);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormxgxm::name() const {
    return field_->text();
}
