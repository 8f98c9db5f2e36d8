/*
 * A titled group holding a table over a RowsModel and a right-aligned row of buttons. reload()
 * pulls rows through the loader given at construction, replaces the model's rows and selects the
 * first one. The current row is read from the view but counts only when it lies inside the model,
 * so hasCurrent() and current() agree with the rows actually loaded.
 */
#include "basicdata/grid_panel.h"

#include "core/grid.h"
#include "platform/prompt.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

GridPanel::GridPanel(Prompt& prompt, const QString& title, QList<GridColumn> columns, Loader loader,
                     QWidget* parent, bool rowNumbers)
    : QGroupBox(title, parent), prompt_(prompt), loader_(std::move(loader)) {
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
    // Without auto-default, pressing Enter in a surrounding dialog does not press these buttons.
    b->setAutoDefault(false);
    buttons_->addWidget(b);
    connect(b, &QPushButton::clicked, this, [fn = std::move(onClick)] { fn(); });
    return b;
}

// The first child button with exactly this text is returned, or null when none matches.
QPushButton* GridPanel::button(const QString& text) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

bool GridPanel::reload() {
    // With no loader the panel loads an empty list and reports success.
    const Outcome<QList<Row>> read = loader_ ? loader_() : Outcome<QList<Row>>(QList<Row>());
    // Rows shown before a failed read may no longer be true: the grid empties and says why.
    model_->setRows(read.ok() ? read.value() : QList<Row>());
    // Selects the first row; with zero rows nothing is selected.
    setCurrentIndex(0);
    if (!read.ok()) prompt_.error(read.message(), read.refusal().caption);
    // Emitted even when the row index is unchanged, so listeners refresh after every reload.
    emit currentChanged();
    return read.ok();
}

bool GridPanel::reloadAt(const QString& field, const QVariant& value) {
    if (!reload()) return false;
    moveTo(field, value);
    return true;
}

bool GridPanel::hasCurrent() const {
    return currentIndex() >= 0;
}

Row GridPanel::current() const {
    return model_->rowAt(currentIndex());
}

int GridPanel::currentIndex() const {
    // -1 when the view has no current row or it lies past the model's rows.
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

void GridPanel::setCurrentIndex(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
}

bool GridPanel::moveTo(const QString& field, const QVariant& value) {
    for (int i = 0; i < model_->rowCount(); ++i) {
        // The first row whose field equals the value wins; with no match the selection stays as it
        // was.
        if (model_->value(i, field) == value) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
