/*
 * Declares the log query window. Its accessors expose the date fields, grid, model and clear
 * button so callers can drive and inspect it. query() and clearLog() are the two button actions.
 */
#pragma once

#include "core/child_window.h"

class DateField;
class QPushButton;
class QTableView;
class RowsModel;

// TFormrzcx "操作员日志查询": the log-in log between two dates.
class TFormrzcx : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormrzcx(Services& services, QWidget* parent = nullptr);

    DateField* fromField() const { return from_; }
    DateField* toField() const { return to_; }
    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }
    QPushButton* clearButton() const { return clear_; }

    void query();
    void clearLog();

  private:
    DateField* from_;
    DateField* to_;
    QTableView* grid_;
    RowsModel* model_;
    QPushButton* clear_;
};
