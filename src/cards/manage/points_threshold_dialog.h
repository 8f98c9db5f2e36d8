#pragma once

#include <QDialog>

#include "core/services.h"

class QLineEdit;

// TFormzdjf: the points from which members are exported. Yes only with a non-empty threshold.
class TFormzdjf : public QDialog {
    Q_OBJECT
  public:
    explicit TFormzdjf(Services& services, QWidget* parent = nullptr);

    QLineEdit* thresholdEdit() const { return threshold_; }
    QString threshold() const;
    void confirm();

  private:
    Services& services_;
    QLineEdit* threshold_;
};
