#pragma once

#include "core/child_window.h"

class QCheckBox;
class QComboBox;
struct ReceiptPrinterForm;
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
    void saveReceiptPrinter();
    void printTestPage();
    // The combo boxes of the "小票打印机" group: "receipt_mode", "receipt_width", "receipt_drawer".
    QComboBox* choice(const QString& name) const;

  private:
    template <class T> void show(const T& outcome);
    QComboBox* addChoice(const QString& name, const QStringList& items);
    ReceiptPrinterForm printerForm() const;
    QLineEdit* addField(const QString& name);

    QTabWidget* tabs_;
    QCheckBox* carry_;
    QCheckBox* smsEnabled_;
};
