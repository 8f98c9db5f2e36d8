/*
 * Asks for a points threshold in a modal dialog: a decimal-filtered line edit between two labels,
 * plus confirm and back buttons. Both the confirm button and Enter in the field run confirm.
 * confirm refuses an empty field with a warning and returns focus to it; otherwise it accepts.
 * After an accepted exec, the caller reads the raw text through threshold().
 */
#include "cards/manage/points_threshold_dialog.h"

#include "core/key_filter.h"
#include "platform/prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormzdjf::TFormzdjf(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("TFormzdjf");
    setWindowTitle(tr("指定积分"));
    setModal(true);

    threshold_ = new QLineEdit(this);
    threshold_->setObjectName("threshold");
    // The key filter only limits typing, so threshold() still hands back unparsed text.
    installKeyFilter(threshold_, KeyFilter::Decimal);
    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName("confirm");
    auto* back = new QPushButton(tr("返回"), this);
    back->setObjectName("back");

    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(tr("指定积分大于"), this));
    field->addWidget(threshold_);
    field->addWidget(new QLabel(tr("分"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TFormzdjf::confirm);
    connect(threshold_, &QLineEdit::returnPressed, this, &TFormzdjf::confirm);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFormzdjf::threshold() const {
    return threshold_->text();
}

void TFormzdjf::confirm() {
    // Only emptiness is checked here, and the dialog stays open on a refusal so the operator can
    // type and confirm again.
    if (threshold_->text().isEmpty()) {
        services_.prompt.warn(tr("指定积分不能为空！"));
        threshold_->setFocus();
        return;
    }
    accept();
}
