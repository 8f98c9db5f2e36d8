#pragma once

#include <QDialog>

class Prompt;
class QLineEdit;
class QPushButton;

// TDialogfm "对话输入框": asks for an operator's password. Both buttons simply close; the caller
// takes the field's text either way.
class TDialogfm : public QDialog {
    Q_OBJECT
  public:
    TDialogfm(Prompt& prompt, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QPushButton* okButton() const { return ok_; }
    QString password() const;

  private:
    QLineEdit* field_;
    QPushButton* ok_;
};
