#include "consumption/appointment_picker.h"

#include <QTableView>

#include "consumption/counter_ops.h"
#include "core/rows_model.h"

TFormdcyyxx::TFormdcyyxx(Services&, QList<Row> appointments, QWidget* parent)
    : PickerDialog("TFormdcyyxx", tr("预约信息"), QSize(560, 300), parent) {
    model_ = new RowsModel(appointmentColumns(), true, this);
    setModel(model_);
    model_->setRows(std::move(appointments));
    grid()->setColumnWidth(model_->firstDataColumn() + 3, 150);
    // Only "确定" or a double click choose an appointment; Enter in the grid does not.
    addButtons(tr("取消"), "cancel", {}, false);
}

bool TFormdcyyxx::chooseRow(const Row& row) {
    chosen_ = row.value("djh").toString();
    return true;
}
