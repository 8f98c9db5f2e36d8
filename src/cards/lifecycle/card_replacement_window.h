#pragma once

#include <QDialog>
#include <QHash>

#include "members/card_list_ops.h"
#include "core/services.h"

class QLineEdit;
class QPushButton;

// TFormgsbb "会员补办卡": gives a lost card a new number and password.
class TFormgsbb : public QDialog {
    Q_OBJECT
  public:
    TFormgsbb(Services& services, const Row& card, QWidget* parent = nullptr);

    // Fields by name: "oldFykh", "oldPassword", "fyxm", "newFykh", "newPassword", "confirmation".
    QLineEdit* field(const QString& name) const { return fields_.value(name); }
    QPushButton* confirmButton() const { return confirm_; }
    // The card's new number once the replacement is done.
    QString replacedBy() const { return replacedBy_; }

    // Leaving the old password with an old card number: shows the member's name, or nothing.
    void lookUpName();
    // "确定".
    void confirm();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    Services& services_;
    MemberPasswordCheck check_;
    QHash<QString, QLineEdit*> fields_;
    QList<QLineEdit*> enterOrder_;
    QPushButton* confirm_;
    QString replacedBy_;
};
