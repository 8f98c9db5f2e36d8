#pragma once

#include <QDialog>
#include <functional>

#include "basicdata/grid_panel.h"
#include "core/services.h"

class QComboBox;

// TFormspxhhts "消费后提醒设置": the goods without an interval, narrowed by category; "确定"
// gives the current one an interval and the dialog stays for the next.
class TFormspxhhts : public QDialog {
    Q_OBJECT
  public:
    explicit TFormspxhhts(Services& services, QWidget* parent = nullptr);

    GridPanel* goods() const { return goods_; }
    QComboBox* category() const { return category_; }
    void confirm();

    // Run after an interval was added, so that the opener reloads its reminder list.
    std::function<void()> onSaved;

  private:
    Services& services_;
    QComboBox* category_;
    GridPanel* goods_;
};
