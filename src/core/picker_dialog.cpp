/*
 * Gives the pickers a modal dialog built around one grid. A subclass calls setModel, fills the
 * rows, and then calls addButtons, which lays out the grid over the buttons and makes row 0
 * current. Confirming, whether by button, double click or (in a keyboard picker) Enter, hands the
 * current row to chooseRow, and the dialog closes only when chooseRow returns true.
 */
#include "core/picker_dialog.h"

#include "core/grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

PickerDialog::PickerDialog(const QString& objectName, const QString& caption, const QSize& size,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    resize(size);
    grid_ = new QTableView(this);
}

void PickerDialog::setModel(RowsModel* model) {
    model_ = model;
    configureGrid(grid_, model_);
}

void PickerDialog::addButtons(const QString& backCaption, const QString& backName,
                              const QList<QWidget*>& leading, bool keyboard) {
    keyboard_ = keyboard;
    if (keyboard_) chooseOnEnter(grid_, [this] { confirm(); });

    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName("confirm");
    auto* backButton = new QPushButton(backCaption, this);
    backButton->setObjectName(backName);
    // Neither button is auto-default, so Enter alone never presses "确定" or the back button.
    ok->setAutoDefault(false);
    backButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : leading)
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(backButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &PickerDialog::confirm);
    connect(backButton, &QPushButton::clicked, this, [this] { back(); });
    connect(grid_, &QTableView::doubleClicked, this, &PickerDialog::confirm);
    // model_ must already be set here, since its row count is read. An empty model leaves no
    // current row, so confirm does nothing.
    if (model_->rowCount() > 0) setCurrentRow(0);
}

void PickerDialog::setCurrentRow(int row) {
    // Rows out of range are ignored rather than clearing the selection.
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
    grid_->selectRow(row);
}

int PickerDialog::currentRow() const {
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void PickerDialog::confirm() {
    const int row = currentRow();
    if (row < 0) return;
    // A false from chooseRow keeps the dialog open on the same row.
    if (chooseRow(model_->rowAt(row))) accept();
}

void PickerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus goes to the grid only after the dialog is shown, where Enter can reach it.
    if (keyboard_) grid_->setFocus();
}
