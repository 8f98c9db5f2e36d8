/*
 * Runs the card-return dialog on top of the card password form. Leaving the card number or the
 * password looks the card up to fill in the name, and also the balance when leaving the password.
 * Confirming checks the card again, shows the refund, asks the operator, and only then performs
 * the return. A finished return sets returned_ and accepts the dialog.
 */
#include "cards/lifecycle/card_return_window.h"

#include "cards/lifecycle/card_return_ops.h"
#include "core/money.h"
#include "platform/prompt.h"

#include <QLineEdit>
#include <QPushButton>

TFormtkgl::TFormtkgl(Services& services, const Row& card, QWidget* parent)
    : CardPasswordForm(services, card, "TFormtkgl", tr("退卡管理"), 380, parent) {
    addCardFields("fykh", tr("请输入会员卡号"), "password", tr("会员密码"), Kind::ReadOnly);
    // The initial balance comes from the row passed in and stays empty when that row has no kxhje.
    balance_ = addField("kxhje", tr("应退余额"), Kind::Shown,
                        card.contains("kxhje") ? shortestText(card.value("kxhje").toDouble()) : QString());
    confirm_ = addButton(tr("确定"), "confirm", false, [this] { confirm(); });
    addButton(tr("返回"), "back", false, [this] { reject(); });
    setEnterOrder({cardNumber(), password(), name()}, [this] { confirm(); });
}

void TFormtkgl::leaveField(QLineEdit* field) {
    if (field == cardNumber()) leaveCardNumber();
    if (field == password()) leavePassword();
}

void TFormtkgl::lookUp(bool withBalance) {
    const auto card = cardForReturn(services_.db, cardNumber()->text(), password()->text());
    if (!card) {
        services_.prompt.error(card.message(), card.refusal().caption);
        return;
    }
    // A card that is not found gives an empty row, so the name is cleared rather than left over
    // from an earlier card.
    const Row row = card.value().value_or(Row());
    name()->setText(row.value("fyxm").toString());
    // Only the password lookup touches the balance. Leaving the card number keeps whatever balance
    // was shown.
    if (withBalance)
        balance_->setText(card.value() ? shortestText(row.value("kxhje").toDouble()) : QString());
}

void TFormtkgl::leaveCardNumber() {
    if (!cardNumber()->text().isEmpty()) lookUp(false);
}

void TFormtkgl::leavePassword() {
    lookUp(true);
}

void TFormtkgl::confirm() {
    const auto checked = checkCardReturn(services_, {cardNumber()->text(), password()->text()});
    if (!checked) {
        // Only a refusal naming the password field focuses it. Every other refusal returns focus
        // to the card number.
        services_.prompt.warn(checked.message(), checked.refusal().caption);
        (checked.field() == QLatin1String("password") ? password() : cardNumber())->setFocus();
        return;
    }
    // The refund shown is the one the member is asked to accept.
    name()->setText(checked->fyxm);
    balance_->setText(shortestText(checked->refund));
    if (!services_.prompt.ask(tr("您确定要对此会员进行退卡操作？"), tr("询问"))) return;
    const auto done = returnCard(services_, checked.value());
    if (!done) {
        services_.prompt.error(done.message(), done.refusal().caption);
        return;
    }
    // Set before accept(), so the caller can read it once the dialog has closed.
    returned_ = true;
    services_.prompt.info(tr("退卡成功！"));
    accept();
}
