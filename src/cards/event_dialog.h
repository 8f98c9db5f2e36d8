#pragma once

#include <QDialog>
#include <functional>

#include "core/services.h"

class DateField;
class QComboBox;
class QLineEdit;
class QPushButton;

// TFormxzsj "事件新增": one dated event of the member on the opener's screen. The card number
// and name are read from the opener when "确定" saves.
class TFormxzsj : public QDialog {
    Q_OBJECT
  public:
    TFormxzsj(Services& services, std::function<QString()> cardNumber, std::function<QString()> memberName,
              QWidget* parent = nullptr);

    // Add mode: the names from `fy_tsb`, today as the due date, an empty remark.
    void prepareAdd();
    // Modify mode: the fields of an existing event.
    void prepareChange(const QString& name, const QString& due, const QString& remark);

    QComboBox* eventName() const { return name_; }
    DateField* dueDate() const { return due_; }
    QLineEdit* remark() const { return remark_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* backButton() const { return back_; }

    void confirm();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void loadNames();

    Services& services_;
    std::function<QString()> cardNumber_;
    std::function<QString()> memberName_;
    QComboBox* name_;
    DateField* due_;
    QLineEdit* remark_;
    QPushButton* confirm_;
    QPushButton* back_;
};
