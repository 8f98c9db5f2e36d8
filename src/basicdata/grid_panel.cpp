#include "basicdata/grid_panel.h"

#include "core/grid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

int execDialog(QDialog& dialog) {
    return dialog.exec();
}

GridPanel::GridPanel(const QString& title, QList<GridColumn> columns, Loader loader, QWidget* parent,
                     bool rowNumbers)
    : QGroupBox(title, parent), loader_(std::move(loader)) {
    model_ = new RowsModel(std::move(columns), rowNumbers, this);
    grid_ = new QTableView(this);
    configureGrid(grid_, model_);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit currentChanged(); });
}

QPushButton* GridPanel::addButton(const QString& text, std::function<void()> onClick) {
    auto* b = new QPushButton(text, this);
    b->setMinimumWidth(80);
    b->setAutoDefault(false);
    buttons_->addWidget(b);
    connect(b, &QPushButton::clicked, this, [fn = std::move(onClick)] { fn(); });
    return b;
}

QPushButton* GridPanel::button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void GridPanel::reload() {
    model_->setRows(loader_ ? loader_() : QList<Row>());
    setCurrentIndex(0);
    emit currentChanged();
}

void GridPanel::reloadAt(const QString& field, const QVariant& value) {
    reload();
    moveTo(field, value);
}

bool GridPanel::hasCurrent() const {
    return currentIndex() >= 0;
}

Row GridPanel::current() const {
    return model_->rowAt(currentIndex());
}

int GridPanel::currentIndex() const {
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

void GridPanel::setCurrentIndex(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
}

bool GridPanel::moveTo(const QString& field, const QVariant& value) {
    for (int i = 0; i < model_->rowCount(); ++i) {
        if (model_->value(i, field) == value) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
