#pragma once

#include "core/picker_dialog.h"
#include "core/services.h"

class RowsModel;

// TFormdcyyxx "预约信息": the member's open appointments when he has more than one; "确定" (or a
// double click) chooses the selected one, "取消" none.
class TFormdcyyxx : public PickerDialog {
    Q_OBJECT
  public:
    TFormdcyyxx(Services& services, QList<Row> appointments, QWidget* parent = nullptr);

    RowsModel* model() const { return model_; }
    // The chosen appointment's number, once "确定" was pressed.
    QString chosenNumber() const { return chosen_; }

  protected:
    bool chooseRow(const Row& row) override;

  private:
    RowsModel* model_;
    QString chosen_;
};
