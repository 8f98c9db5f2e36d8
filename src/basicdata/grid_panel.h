#pragma once

#include <QGroupBox>
#include <functional>

#include "core/rows_model.h"
#include "platform/outcome.h"

class Prompt;
class QHBoxLayout;
class QPushButton;
class QTableView;

// The shape every basic-data list shares: a titled group with a grid ("序号" first) fed by a
// loader, and a row of buttons under it. A loader that cannot read its rows is shown to the
// operator as an error through the prompt; the grid then holds no rows.
class GridPanel : public QGroupBox {
    Q_OBJECT
  public:
    using Loader = std::function<Outcome<QList<Row>>()>;

    GridPanel(Prompt& prompt, const QString& title, QList<GridColumn> columns, Loader loader, QWidget* parent,
              bool rowNumbers = true);

    QPushButton* addButton(const QString& text, std::function<void()> onClick);
    QPushButton* button(const QString& text) const;
    QHBoxLayout* buttonRow() const { return buttons_; }
    void setLoader(Loader loader) { loader_ = std::move(loader); }

    // Re-runs the loader; the cursor goes back to the first row, as a reopened list does. False
    // when the rows could not be read (the error has been shown).
    bool reload();
    // Re-runs the loader and moves to the row whose field has the value (first row if none).
    bool reloadAt(const QString& field, const QVariant& value);

    bool hasCurrent() const;
    Row current() const;
    int currentIndex() const;
    void setCurrentIndex(int row);
    bool moveTo(const QString& field, const QVariant& value);
    int count() const { return model_->rowCount(); }

    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }

  signals:
    void currentChanged();

  private:
    Prompt& prompt_;
    Loader loader_;
    RowsModel* model_;
    QTableView* grid_;
    QHBoxLayout* buttons_;
};
