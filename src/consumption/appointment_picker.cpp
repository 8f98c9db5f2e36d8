#include "consumption/appointment_picker.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "consumption/counter_ops.h"
#include "core/grid.h"

TFormdcyyxx::TFormdcyyxx(Services&, QList<Row> appointments, QWidget* parent) : QDialog(parent) {
    setObjectName("TFormdcyyxx");
    setWindowTitle(tr("预约信息"));
    setModal(true);
    resize(560, 300);
    grid_ = new QTableView(this);
    model_ = new RowsModel(appointmentColumns(), true, this);
    configureGrid(grid_, model_);
    model_->setRows(std::move(appointments));
    grid_->setColumnWidth(model_->firstDataColumn() + 3, 150);

    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName("confirm");
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName("cancel");
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFormdcyyxx::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, &TFormdcyyxx::confirm);
    if (model_->rowCount() > 0) setCurrentRow(0);
}

void TFormdcyyxx::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
    grid_->selectRow(row);
}

void TFormdcyyxx::confirm() {
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    if (row < 0) return;
    chosen_ = model_->rowAt(row).value("djh").toString();
    accept();
}
