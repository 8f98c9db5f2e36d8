#pragma once

#include "basicdata/grid_panel.h"
#include "core/child_window.h"

class QLineEdit;
class QPushButton;

// TFormtcb "套餐设置": enters package lines one after another under one package name, and lists
// the package names with the lines of the current one.
class TFormtcb : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormtcb(Services& services, QWidget* parent = nullptr);

    QLineEdit* field(const QString& name) const;
    GridPanel* names() const { return names_; }
    GridPanel* lines() const { return lines_; }
    QPushButton* pickButton() const { return pick_; }
    QString chosenCategory() const { return chosenCategory_; }

    void pickService();
    void save();
    void deletePackage();
    void deleteLine();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* addField(const QString& name);

    GridPanel* names_;
    GridPanel* lines_;
    QPushButton* pick_;
    QString chosenCategory_;
};
