/*
 * Declares the card-return query dialog. Its accessors expose the date fields, grid and model, so
 * a caller can fill in the dates, run query and read the rows.
 */
#pragma once

#include <QDialog>

#include "core/services.h"

class DateField;
class QTableView;
class RowsModel;

// TFormtkcx "退卡查询": the card returns of a date range.
class TFormtkcx : public QDialog {
    Q_OBJECT
  public:
    explicit TFormtkcx(Services& services, QWidget* parent = nullptr);

    DateField* from() const { return from_; }
    DateField* to() const { return to_; }
    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }

    // "查询".
    void query();

  private:
    Services& services_;
    DateField* from_;
    DateField* to_;
    QTableView* grid_;
    RowsModel* model_;
};
