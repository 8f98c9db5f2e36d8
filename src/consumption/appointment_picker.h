#pragma once

#include <QDialog>
#include <optional>

#include "core/services.h"
#include "platform/database.h"

class QTableView;
class RowsModel;

// TFormdcyyxx "预约信息": the member's open appointments when he has more than one; "确定" (or a
// double click) chooses the selected one, "取消" none.
class TFormdcyyxx : public QDialog {
    Q_OBJECT
  public:
    TFormdcyyxx(Services& services, QList<Row> appointments, QWidget* parent = nullptr);

    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }
    void setCurrentRow(int row);
    // The chosen appointment's number, once "确定" was pressed.
    QString chosenNumber() const { return chosen_; }

    void confirm();

  private:
    QTableView* grid_;
    RowsModel* model_;
    QString chosen_;
};
