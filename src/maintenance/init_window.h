/*
 * Declares the window that clears the chosen groups of business data, with lookup accessors for
 * its check boxes and buttons.
 */
#pragma once

#include "core/child_window.h"

class DateField;
class QCheckBox;
class QPushButton;
class Ttsfm;
struct InitChoice;

// TFormxtcsh "系统初始化": clears the chosen groups of business data.
class TFormxtcsh : public ChildWindow {
    Q_OBJECT
  public:
    TFormxtcsh(Services& services, Ttsfm& notice, QWidget* parent = nullptr);

    QCheckBox* box(const QString& caption) const;
    DateField* dateField() const { return date_; }
    QPushButton* button(const QString& caption) const;
    InitChoice choice() const;

    void initialize();

  private:
    Ttsfm& notice_;
    // These are held in kBoxes order; choice() relies on that order.
    QList<QCheckBox*> boxes_;
    DateField* date_;
};
