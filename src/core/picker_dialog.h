#pragma once

#include <QDialog>

#include "platform/database.h"

class QTableView;
class QWidget;
class RowsModel;

// The shell of the pickers: a grid of rows over "确定" and a back button. "确定" or a double click
// (and, where the picker is keyboard-driven, Enter in the grid) hands the current row to
// `chooseRow`; the back button closes choosing nothing.
class PickerDialog : public QDialog {
    Q_OBJECT
  public:
    QTableView* grid() const { return grid_; }
    void setCurrentRow(int row);
    int currentRow() const;

    void confirm();

  protected:
    PickerDialog(const QString& objectName, const QString& caption, const QSize& size, QWidget* parent);

    // Puts `model` under the grid's look; the picker fills it afterwards.
    void setModel(RowsModel* model);
    // Builds the button row (`leading` widgets on its left) once the rows are in, and makes the
    // first row current. A keyboard-driven picker takes the focus into the grid and chooses on
    // Enter.
    void addButtons(const QString& backCaption, const QString& backName, const QList<QWidget*>& leading,
                    bool keyboard);

    // The row chosen; false keeps the picker open.
    virtual bool chooseRow(const Row& row) = 0;
    // The back button.
    virtual void back() { reject(); }
    void showEvent(QShowEvent* event) override;

  private:
    QTableView* grid_;
    RowsModel* model_ = nullptr;
    bool keyboard_ = false;
};
