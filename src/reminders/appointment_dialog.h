#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "core/services.h"
#include "reminders/appointment_ops.h"

class DateField;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// TFormxzyy "编辑预约": one appointment. Opened by "新增" it books new appointments one after
// another, each numbered when it is saved; opened by "修改" it changes the appointment it was
// opened on and closes.
class TFormxzyy : public QDialog {
    Q_OBJECT
  public:
    explicit TFormxzyy(Services& services, QWidget* parent = nullptr);

    // "重填": an empty new appointment for today at the current time, open ("否").
    void reset();
    // Change mode: the appointment of that row, "重填" hidden.
    void prepareChange(const Row& appointment);
    bool isChange() const { return changing_.has_value(); }

    void save();
    // ">>>" beside the card number: card number, pinyin initials or phone.
    void lookUpMember();

    QLineEdit* cardNumber() const { return khkh_; }
    QLineEdit* memberName() const { return khmc_; }
    DateField* date() const { return date_; }
    QTimeEdit* time() const { return time_; }
    QLineEdit* phone() const { return tell_; }
    QLineEdit* address() const { return addr_; }
    QComboBox* employee() const { return jsxm_; }
    QComboBox* state() const { return sfjs_; }
    QLineEdit* number() const { return djh_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* resetButton() const { return reset_; }

  signals:
    // An appointment was written: the list behind the dialog reloads.
    void saved(const QString& djh);

  private:
    void loadEmployees();
    Appointment fields() const;
    void focusField(const QString& field);

    Services& services_;
    std::optional<qlonglong> changing_;
    QLineEdit* khkh_;
    QPushButton* lookUp_;
    QLineEdit* khmc_;
    DateField* date_;
    QTimeEdit* time_;
    QLineEdit* tell_;
    QLineEdit* addr_;
    QComboBox* jsxm_;
    QComboBox* sfjs_;
    QLineEdit* djh_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* reset_;
};
