#include "cards/lifecycle/card_return_window.h"

#include "cards/lifecycle/card_return_ops.h"
#include "core/key_filter.h"
#include "core/money.h"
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

TFormtkgl::TFormtkgl(Services& services, const Row& card, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName("TFormtkgl");
    setWindowTitle(tr("退卡管理"));
    setModal(true);
    setMinimumWidth(380);

    fykh_ = new QLineEdit(card.value("fykh").toString(), this);
    fykh_->setObjectName("fykh");
    fykh_->setMaxLength(schema::columnWidth("fy_khkhb", "fykh"));
    // The member types the password at the counter: it starts empty and shows as stars.
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    maskWithStars(password_);
    fyxm_ = new QLineEdit(card.value("fyxm").toString(), this);
    fyxm_->setObjectName("fyxm");
    fyxm_->setReadOnly(true);
    balance_ = new QLineEdit(
        card.contains("kxhje") ? shortestText(card.value("kxhje").toDouble()) : QString(), this);
    balance_->setObjectName("kxhje");
    balance_->setReadOnly(true);
    balance_->setFocusPolicy(Qt::NoFocus);

    auto* form = new QFormLayout;
    form->addRow(tr("请输入会员卡号"), fykh_);
    form->addRow(tr("会员密码"), password_);
    form->addRow(tr("会员姓名"), fyxm_);
    form->addRow(tr("应退余额"), balance_);

    auto* note = new QLabel(tr("提示：先点击“返回”按钮再可对其它功能进行操作！"), this);
    note->setObjectName("note");
    note->setWordWrap(true);
    note->setStyleSheet("color: red");

    confirm_ = new QPushButton(tr("确定"), this);
    confirm_->setObjectName("confirm");
    confirm_->setAutoDefault(false);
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

    connect(confirm_, &QPushButton::clicked, this, &TFormtkgl::confirm);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* edit : {fykh_, password_, fyxm_})
        edit->installEventFilter(this);
}

void TFormtkgl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fykh_->setFocus();
}

bool TFormtkgl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == fykh_) password_->setFocus();
            if (watched == password_) fyxm_->setFocus();
            if (watched == fyxm_) confirm();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Switching to another window is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == fykh_) leaveCardNumber();
            if (watched == password_) leavePassword();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormtkgl::lookUp(bool withBalance) {
    const auto card = cardForReturn(services_.db, fykh_->text(), password_->text());
    if (!card) {
        services_.prompt.error(card.message(), card.refusal().caption);
        return;
    }
    const Row row = card.value().value_or(Row());
    fyxm_->setText(row.value("fyxm").toString());
    if (withBalance)
        balance_->setText(card.value() ? shortestText(row.value("kxhje").toDouble()) : QString());
}

void TFormtkgl::leaveCardNumber() {
    if (!fykh_->text().isEmpty()) lookUp(false);
}

void TFormtkgl::leavePassword() {
    lookUp(true);
}

void TFormtkgl::confirm() {
    const auto checked = checkCardReturn(services_, {fykh_->text(), password_->text()});
    if (!checked) {
        services_.prompt.warn(checked.message(), checked.refusal().caption);
        (checked.field() == QLatin1String("password") ? password_ : fykh_)->setFocus();
        return;
    }
    // The refund shown is the one the member is asked to accept.
    fyxm_->setText(checked->fyxm);
    balance_->setText(shortestText(checked->refund));
    if (!services_.prompt.ask(tr("您确定要对此会员进行退卡操作？"), tr("询问"))) return;
    const auto done = returnCard(services_, checked.value());
    if (!done) {
        services_.prompt.error(done.message(), done.refusal().caption);
        return;
    }
    returned_ = true;
    services_.prompt.info(tr("退卡成功！"));
    accept();
}
