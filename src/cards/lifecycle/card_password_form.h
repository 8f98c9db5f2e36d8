#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

#include "core/services.h"
#include "members/card_list_ops.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFormLayout;
class QHBoxLayout;
class QVBoxLayout;

// The form of the card windows that act on a card once its password is typed (loss, loss
// cancel, return, replacement): card number, masked password, the member's name, the window's
// own fields, the red note and the buttons. Enter in a field moves to the next one; leaving the
// card number or the password shows whose card it is. Opened on a card of the card list, that
// card needs no password; another card typed in must come with its own.
class CardPasswordForm : public QDialog {
    Q_OBJECT
  public:
    QLineEdit* cardNumber() const { return card_; }
    QLineEdit* password() const { return password_; }
    QLineEdit* name() const { return name_; }
    // Fields by object name.
    QLineEdit* field(const QString& name) const { return fields_.value(name); }
    QPushButton* button(const QString& caption) const;

    // Shows the member's name behind card number and password, or nothing when they do not match.
    void lookUpName();
    // "查询会员".
    void queryMember();
    // The action button.
    virtual void confirm() = 0;

  protected:
    enum class Kind { Text, Password, ReadOnly, Shown };

    CardPasswordForm(Services& services, const Row& card, const QString& objectName, const QString& caption,
                     int minWidth, QWidget* parent);
    // The three rows every form opens with; the name is filled from `card`.
    void addCardFields(const QString& cardName, const QString& cardCaption, const QString& passwordName,
                       const QString& passwordCaption, Kind nameKind);
    QLineEdit* addField(const QString& name, const QString& caption, Kind kind, const QString& text = {});
    QPushButton* addButton(const QString& caption, const QString& name, bool autoDefault,
                           const std::function<void()>& onClick);
    // Enter in each of `order` moves on to the next; in the last one it runs `last`.
    void setEnterOrder(const QList<QLineEdit*>& order, std::function<void()> last);
    // The loss windows: "会员卡号", "会员密码", the action, "返回" and "查询会员"; leaving the card
    // number or the password looks up the name.
    void addQueryLayout(const QString& action);
    // Leaving a field of the enter order, not by switching windows. Looks up the name from the
    // fields `lookUpOn_` names once a card number is typed.
    virtual void leaveField(QLineEdit* field);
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
    QList<QLineEdit*> lookUpOn_;

  private:
    // Shows the name behind card number and password. False when no member matches; a failed
    // read shows its error and counts as answered.
    bool fillName();

    // The card the window was opened on, shown until another is typed.
    QString cardNumber_;
    QString memberName_;
    QLineEdit* card_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* name_ = nullptr;
    QHash<QString, QLineEdit*> fields_;
    QList<QLineEdit*> enterOrder_;
    std::function<void()> lastEnter_;
    QFormLayout* form_;
    QVBoxLayout* layout_;
    QHBoxLayout* buttonRow_;
    QLabel* hint_ = nullptr;
    QList<QPushButton*> buttons_;
};
