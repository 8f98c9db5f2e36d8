#pragma once

#include <QDialog>

class Prompt;
class QLineEdit;
class QPushButton;

// Tmmlr1_fm "密码录入框": the old password, the new one and its confirmation. "确定" checks them
// and closes; the pop-up menu's "退出" closes without handing anything back.
class Tmmlr1_fm : public QDialog {
    Q_OBJECT
  public:
    Tmmlr1_fm(Prompt& prompt, QWidget* parent = nullptr);
    QLineEdit* oldField() const { return old_; }
    QLineEdit* newField() const { return new_; }
    QLineEdit* confirmField() const { return confirm_; }
    QPushButton* okButton() const { return ok_; }
    QString oldPassword() const;
    QString newPassword() const;
    // "确定": true when the checks passed and the dialog closed.
    bool confirm();

  private:
    Prompt& prompt_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
    QPushButton* ok_;
};
