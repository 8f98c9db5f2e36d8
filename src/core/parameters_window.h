#pragma once

#include "core/child_window.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;

// TFormqtcs "其它参数设置": the shop's parameters (reminder, points, receipt) and this PC's SMS
// settings, each group with its own "保存".
class TFormqtcs : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormqtcs(Services& services, QWidget* parent = nullptr);

    QLineEdit* field(const QString& name) const;
    QCheckBox* smsEnabled() const { return smsEnabled_; }
    QTabWidget* tabs() const { return tabs_; }
    void load();

    void saveThreshold();
    void savePoints();
    void saveCarry();
    void saveReceipt();
    void savePort();
    void saveSignature();

  private:
    template <class T> void show(const T& outcome);
    QLineEdit* addField(const QString& name);

    QTabWidget* tabs_;
    QCheckBox* carry_;
    QCheckBox* smsEnabled_;
};
