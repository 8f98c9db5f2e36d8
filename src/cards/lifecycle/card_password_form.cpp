#include "cards/lifecycle/card_loss_form.h"

#include "core/key_filter.h"
#include "core/schema.h"
#include "platform/prompt.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CardLossForm::CardLossForm(Services& services, const Row& card, const QString& objectName,
                           const QString& caption, const QString& action, QWidget* parent)
    : QDialog(parent), services_(services), check_(card.value("fykh").toString()) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    setMinimumWidth(380);

    fykh_ = new QLineEdit(card.value("fykh").toString(), this);
    fykh_->setObjectName("fykh");
    fykh_->setMaxLength(schema::columnWidth("fy_khkhb", "fykh"));
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    maskWithStars(password_);
    fyxm_ = new QLineEdit(card.value("fyxm").toString(), this);
    fyxm_->setObjectName("fyxm");
    fyxm_->setReadOnly(true);
    fyxm_->setFocusPolicy(Qt::NoFocus);

    auto* form = new QFormLayout;
    form->addRow(tr("会员卡号"), fykh_);
    form->addRow(tr("会员密码"), password_);
    form->addRow(tr("会员姓名"), fyxm_);

    hint_ = new QLabel(this);
    hint_->setObjectName("hint");
    hint_->setWordWrap(true);
    hint_->hide();
    auto* note = new QLabel(tr("提示：先点击“返回”按钮再可对其它功能进行操作！"), this);
    note->setObjectName("note");
    note->setWordWrap(true);
    note->setStyleSheet("color: red");

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (const QString& text : {action, tr("返回"), tr("查询会员")}) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(text);
        buttons_ << b;
        // Enter on the focused action button runs it; Enter in the fields only moves on.
        b->setAutoDefault(buttons_.size() == 1);
        buttonRow->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint_);
    layout->addWidget(note);
    layout->addLayout(buttonRow);

    connect(buttons_[0], &QPushButton::clicked, this, [this] { confirm(); });
    connect(buttons_[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons_[2], &QPushButton::clicked, this, &CardLossForm::queryMember);
    fykh_->installEventFilter(this);
    password_->installEventFilter(this);
}

QPushButton* CardLossForm::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

void CardLossForm::setQueryHint(const QString& hint) {
    hint_->setText(hint);
    hint_->show();
}

void CardLossForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fykh_->setFocus();
}

bool CardLossForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == fykh_) password_->setFocus();
            if (watched == password_) buttons_[0]->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Switching to another window is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !fykh_->text().isEmpty())
            lookUpName();
    }
    return QDialog::eventFilter(watched, event);
}

void CardLossForm::lookUpName() {
    const auto name = check_.memberName(services_.db, fykh_->text(), password_->text());
    if (!name) {
        services_.prompt.error(name.message(), name.refusal().caption);
        return;
    }
    fyxm_->setText(name.value().value_or(QString()));
}

void CardLossForm::queryMember() {
    const auto name = check_.memberName(services_.db, fykh_->text(), password_->text());
    if (!name) {
        services_.prompt.error(name.message(), name.refusal().caption);
        return;
    }
    fyxm_->setText(name.value().value_or(QString()));
    if (!name.value() && !(silentWhenEmpty_ && fykh_->text().isEmpty()))
        services_.prompt.info(tr("没有查询到您需要的会员信息！"));
}

void CardLossForm::finish(const Outcome<>& outcome, const QString& success) {
    if (!outcome) {
        services_.prompt.warn(outcome.message(), outcome.refusal().caption);
        if (outcome.field() == QLatin1String("password")) {
            password_->setFocus();
        } else {
            fykh_->setFocus();
        }
        return;
    }
    services_.prompt.info(success);
    accept();
}
