/*
 * Declares the staff list window; list() and the add, change and delete actions are public, and
 * list_ is set in the constructor.
 */
#pragma once

#include "basicdata/grid_panel.h"
#include "core/child_window.h"

// TFormyggl "员工管理": the salon's staff list.
class TFormyggl : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormyggl(Services& services, QWidget* parent = nullptr);

    GridPanel* list() const { return list_; }
    void addEmployee();
    void changeEmployee();
    void deleteEmployee();

  private:
    GridPanel* list_;
};
