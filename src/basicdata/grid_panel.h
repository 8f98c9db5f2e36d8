#pragma once

#include <QGroupBox>
#include <functional>

#include "core/rows_model.h"

class QDialog;
class QHBoxLayout;
class QPushButton;
class QTableView;

// Opens a modal dialog and returns its result. Windows keep one as a member so that tests can
// fill and confirm the dialog instead of blocking in exec().
using DialogRunner = std::function<int(QDialog&)>;
int execDialog(QDialog& dialog);

// The shape every basic-data list shares: a titled group with a grid ("序号" first) fed by a
// loader, and a row of buttons under it.
class GridPanel : public QGroupBox {
    Q_OBJECT
  public:
    using Loader = std::function<QList<Row>()>;

    GridPanel(const QString& title, QList<GridColumn> columns, Loader loader, QWidget* parent,
              bool rowNumbers = true);

    QPushButton* addButton(const QString& text, std::function<void()> onClick);
    QPushButton* button(const QString& text) const;
    QHBoxLayout* buttonRow() const { return buttons_; }
    void setLoader(Loader loader) { loader_ = std::move(loader); }

    // Re-runs the loader; the cursor goes back to the first row, as a reopened list does.
    void reload();
    // Re-runs the loader and moves to the row whose field has the value (first row if none).
    void reloadAt(const QString& field, const QVariant& value);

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
    Loader loader_;
    RowsModel* model_;
    QTableView* grid_;
    QHBoxLayout* buttons_;
};
