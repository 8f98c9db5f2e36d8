#pragma once

#include <QDialog>

#include "core/services.h"

class QLineEdit;

// TFormxhmm "会员密码输入": asks the member for the card's password before an operation on it.
// The result is yes only once the typed password is the card's.
class TFormxhmm : public QDialog {
    Q_OBJECT
  public:
    TFormxhmm(Services& services, const QString& fykh, QWidget* parent = nullptr);

    QString card() const { return fykh_; }
    bool passwordAccepted() const { return accepted_; }
    QLineEdit* passwordEdit() const { return password_; }

    // "确定" or Enter: accepts and closes on the right password, else says so and stays open.
    void confirm();
    // "取消".
    void cancel();

    // What the consumption window runs before an operation on a card: true at once for the
    // walk-in card, a card without a password or the card already verified in the calling window;
    // otherwise the prompt is shown and its result returned.
    static bool confirmFor(Services& services, const QString& fykh, QWidget* parent = nullptr,
                           const QString& verifiedFykh = {});

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Services& services_;
    QString fykh_;
    QLineEdit* password_;
    bool accepted_ = false;
};
