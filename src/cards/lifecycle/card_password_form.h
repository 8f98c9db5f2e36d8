#pragma once

#include <QDialog>

#include "members/card_list_ops.h"
#include "core/services.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The shared layout of the loss and loss cancel windows: card number, masked password, the
// member's name and the action button. Opened on a card of the card list, that card needs no
// password; another card typed in must come with its own.
class CardLossForm : public QDialog {
    Q_OBJECT
  public:
    QLineEdit* cardNumber() const { return fykh_; }
    QLineEdit* password() const { return password_; }
    QLineEdit* name() const { return fyxm_; }
    QPushButton* button(const QString& caption) const;

    // Leaving the card number or the password with a card number: shows the member's name, or
    // nothing when number and password do not match.
    void lookUpName();
    // "查询会员".
    void queryMember();
    // The action button ("挂失" or "解挂失").
    virtual void confirm() = 0;

  protected:
    CardLossForm(Services& services, const Row& card, const QString& objectName, const QString& caption,
                 const QString& action, QWidget* parent);
    // The loss cancel window shows its hint and says nothing about an empty card number.
    void setQueryHint(const QString& hint);
    // Shows the operation's outcome: its refusal with the focus on the field, or the success
    // message before closing.
    void finish(const Outcome<>& outcome, const QString& success);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    Services& services_;
    MemberPasswordCheck check_;
    bool silentWhenEmpty_ = false;

  private:
    QLineEdit* fykh_;
    QLineEdit* password_;
    QLineEdit* fyxm_;
    QLabel* hint_;
    QList<QPushButton*> buttons_;
};
