/*
 * Implements the dialog shared by the card windows. The constructor lays out an empty form, the
 * red note and a button row. Subclasses then add rows and buttons with addField, addCardFields and
 * addButton, or call addQueryLayout for the loss windows. An event filter on the fields of the
 * enter order moves the focus on Enter and calls leaveField when a field loses focus; leaveField
 * looks up the member's name through check_. queryMember and finish report to the operator through
 * services_.prompt.
 */
#include "cards/lifecycle/card_password_form.h"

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

CardPasswordForm::CardPasswordForm(Services& services, const Row& card, const QString& objectName,
                                   const QString& caption, int minWidth, QWidget* parent)
    : QDialog(parent), services_(services), check_(card.value("fykh").toString()),
      cardNumber_(card.value("fykh").toString()), memberName_(card.value("fyxm").toString()) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    setMinimumWidth(minWidth);

    form_ = new QFormLayout;
    auto* note = new QLabel(tr("提示：先点击“返回”按钮再可对其它功能进行操作！"), this);
    note->setObjectName("note");
    note->setWordWrap(true);
    note->setStyleSheet("color: red");
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch();

    // The order is form, note, buttons; setQueryHint later inserts its label at index 1, between
    // the form and the note.
    layout_ = new QVBoxLayout(this);
    layout_->addLayout(form_);
    layout_->addWidget(note);
    layout_->addLayout(buttonRow_);
}

QLineEdit* CardPasswordForm::addField(const QString& name, const QString& caption, Kind kind,
                                      const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    // Shown is read-only and also skipped by the focus chain; ReadOnly stays focusable.
    if (kind == Kind::Password) maskWithStars(edit);
    if (kind == Kind::ReadOnly || kind == Kind::Shown) edit->setReadOnly(true);
    if (kind == Kind::Shown) edit->setFocusPolicy(Qt::NoFocus);
    // Fields are keyed by object name, so a second field with the same name replaces the first in
    // field().
    fields_.insert(name, edit);
    form_->addRow(caption, edit);
    return edit;
}

void CardPasswordForm::addCardFields(const QString& cardName, const QString& cardCaption,
                                     const QString& passwordName, const QString& passwordCaption,
                                     Kind nameKind) {
    // The card number starts as the number of the card the window was opened on, and its length is
    // capped by the schema's column width.
    card_ = addField(cardName, cardCaption, Kind::Text, cardNumber_);
    card_->setMaxLength(schema::columnWidth("fy_khkhb", "fykh"));
    // The member types the password at the counter: it starts empty and shows as stars.
    password_ = addField(passwordName, passwordCaption, Kind::Password);
    name_ = addField("fyxm", tr("会员姓名"), nameKind, memberName_);
}

QPushButton* CardPasswordForm::addButton(const QString& caption, const QString& name, bool autoDefault,
                                         const std::function<void()>& onClick) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(autoDefault);
    buttonRow_->addWidget(b);
    buttons_ << b;
    connect(b, &QPushButton::clicked, this, onClick);
    return b;
}

void CardPasswordForm::setEnterOrder(const QList<QLineEdit*>& order, std::function<void()> last) {
    enterOrder_ = order;
    lastEnter_ = std::move(last);
    for (QLineEdit* edit : order)
        edit->installEventFilter(this);
}

void CardPasswordForm::addQueryLayout(const QString& action) {
    addCardFields("fykh", tr("会员卡号"), "password", tr("会员密码"), Kind::Shown);
    // Enter on the focused action button runs it; Enter in the fields only moves on.
    QPushButton* run = addButton(action, action, true, [this] { confirm(); });
    addButton(tr("返回"), tr("返回"), false, [this] { reject(); });
    addButton(tr("查询会员"), tr("查询会员"), false, [this] { queryMember(); });
    // Enter in the password moves the focus to the action button; a second Enter there runs it.
    setEnterOrder({card_, password_}, [run] { run->setFocus(); });
    lookUpOn_ = {card_, password_};
}

// The first button whose visible text matches is returned, or null.
QPushButton* CardPasswordForm::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

void CardPasswordForm::setQueryHint(const QString& hint) {
    // The label is created once; later calls only replace its text.
    if (!hint_) {
        hint_ = new QLabel(this);
        hint_->setObjectName("hint");
        hint_->setWordWrap(true);
        layout_->insertWidget(1, hint_);
    }
    hint_->setText(hint);
    hint_->show();
}

void CardPasswordForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The card number gets the focus every time the window is shown.
    card_->setFocus();
}

bool CardPasswordForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With the order {card, password}, Enter in the card number (index 0) focuses the
            // password. Enter in the password (index 1, size 2) runs lastEnter_. The key is
            // consumed either way, so the dialog never sees it.
            const int at = enterOrder_.indexOf(static_cast<QLineEdit*>(watched));
            if (at >= 0 && at + 1 < enterOrder_.size()) enterOrder_[at + 1]->setFocus();
            if (at >= 0 && at + 1 == enterOrder_.size() && lastEnter_) lastEnter_();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Switching to another window is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            leaveField(static_cast<QLineEdit*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void CardPasswordForm::leaveField(QLineEdit* field) {
    // Nothing is looked up while the card number is empty.
    if (lookUpOn_.contains(field) && !card_->text().isEmpty()) lookUpName();
}

bool CardPasswordForm::fillName() {
    const auto name = check_.memberName(services_.db, card_->text(), password_->text());
    // A failed read shows its error and returns true, so queryMember does not add a "not found"
    // message as well.
    if (!name) {
        services_.prompt.error(name.message(), name.refusal().caption);
        return true;
    }
    // With no match, the name field is cleared and false is returned.
    name_->setText(name.value().value_or(QString()));
    return name.value().has_value();
}

void CardPasswordForm::lookUpName() {
    fillName();
}

void CardPasswordForm::queryMember() {
    // "没有查询到…" is shown only when no member matched, except when silentWhenEmpty_ is set and the
    // card number is empty.
    if (!fillName() && !(silentWhenEmpty_ && card_->text().isEmpty()))
        services_.prompt.info(tr("没有查询到您需要的会员信息！"));
}

void CardPasswordForm::finish(const Outcome<>& outcome, const QString& success) {
    if (!outcome) {
        services_.prompt.warn(outcome.message(), outcome.refusal().caption);
        (outcome.field() == QLatin1String("password") ? password_ : card_)->setFocus();
        return;
    }
    services_.prompt.info(success);
    // The dialog closes only after the success message.
    accept();
}
