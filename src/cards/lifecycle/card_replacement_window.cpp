#include "cards/lifecycle/card_replacement_window.h"

#include "cards/lifecycle/card_replacement_ops.h"
#include "core/key_filter.h"
#include "core/schema.h"
#include "platform/prompt.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormgsbb::TFormgsbb(Services& services, const Row& card, QWidget* parent)
    : QDialog(parent), services_(services), check_(card.value("fykh").toString()) {
    setObjectName("TFormgsbb");
    setWindowTitle(tr("会员补办卡"));
    setModal(true);
    setMinimumWidth(400);

    auto* form = new QFormLayout;
    auto add = [&](const char* name, const QString& caption, bool password) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (password) maskWithStars(edit);
        fields_.insert(QString::fromLatin1(name), edit);
        form->addRow(caption, edit);
        return edit;
    };
    add("oldFykh", tr("原会员卡号"), false)->setText(card.value("fykh").toString());
    add("oldPassword", tr("原会员密码"), true);
    QLineEdit* name = add("fyxm", tr("会员姓名"), false);
    name->setText(card.value("fyxm").toString());
    name->setReadOnly(true);
    name->setFocusPolicy(Qt::NoFocus);
    add("newFykh", tr("现会员卡号"), false);
    add("newPassword", tr("现会员密码"), true);
    add("confirmation", tr("确认密码"), true);
    for (const char* f : {"oldFykh", "newFykh"})
        fields_.value(QString::fromLatin1(f))->setMaxLength(schema::columnWidth("fy_khkhb", "fykh"));

    auto* note = new QLabel(tr("提示：先点击“返回”按钮再可对其它功能进行操作！"), this);
    note->setObjectName("note");
    note->setWordWrap(true);
    note->setStyleSheet("color: red");

    confirm_ = new QPushButton(tr("确定"), this);
    confirm_->setObjectName("confirm");
    auto* back = new QPushButton(tr("返回"), this);
    back->setObjectName("back");
    back->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(back);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(confirm_, &QPushButton::clicked, this, &TFormgsbb::confirm);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    for (const char* f : {"oldFykh", "oldPassword", "newFykh", "newPassword", "confirmation"}) {
        QLineEdit* edit = fields_.value(QString::fromLatin1(f));
        enterOrder_ << edit;
        edit->installEventFilter(this);
    }
}

void TFormgsbb::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    field("oldFykh")->setFocus();
}

bool TFormgsbb::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int at = enterOrder_.indexOf(static_cast<QLineEdit*>(watched));
            if (at >= 0 && at + 1 < enterOrder_.size()) enterOrder_[at + 1]->setFocus();
            if (at + 1 == enterOrder_.size()) confirm_->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == field("oldPassword")) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !field("oldFykh")->text().isEmpty())
            lookUpName();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormgsbb::lookUpName() {
    const auto name = check_.memberName(services_.db, field("oldFykh")->text(), field("oldPassword")->text());
    if (!name) {
        services_.prompt.error(name.message(), name.refusal().caption);
        return;
    }
    field("fyxm")->setText(name.value().value_or(QString()));
}

void TFormgsbb::confirm() {
    const CardReplacement request{field("oldFykh")->text(), field("oldPassword")->text(),
                                  field("newFykh")->text(), field("newPassword")->text(),
                                  field("confirmation")->text()};
    const auto done = replaceCard(services_, check_, request);
    if (!done) {
        services_.prompt.warn(done.message(), done.refusal().caption);
        if (QLineEdit* target = field(done.field())) target->setFocus();
        return;
    }
    replacedBy_ = done.value();
    services_.prompt.info(tr("补办成功！"));
    accept();
}
