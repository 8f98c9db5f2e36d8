#pragma once

#include <functional>

#include "core/child_window.h"
#include "platform/database.h"

class DateField;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QueryModel;

// TFormyygl "预约管理": appointments by card, name, date range and state; new, change and delete
// through TFormxzyy.
class TFormyygl : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormyygl(Services& services, QWidget* parent = nullptr);

    // "查询"; false when the filters were refused or the list could not be read.
    bool query();
    void addAppointments();
    void changeAppointment();
    void deleteAppointment();
    void exportList();

    QLineEdit* cardFilter() const { return card_; }
    QLineEdit* nameFilter() const { return name_; }
    DateField* fromDate() const { return from_; }
    DateField* toDate() const { return to_; }
    QComboBox* stateFilter() const { return state_; }
    QTableView* grid() const { return grid_; }
    QueryModel* model() const { return model_; }
    QLabel* countLabel() const { return count_; }
    void setCurrentRow(int row);

    std::function<bool(QTableView*)> exportGrid;

  private:
    int currentRow() const;
    void rememberRow(int row);
    void moveToNumber(const QString& djh);

    QLineEdit* card_;
    QLineEdit* name_;
    DateField* from_;
    DateField* to_;
    QComboBox* state_;
    QTableView* grid_;
    QueryModel* model_;
    QLabel* count_;
    QString lastNumber_;
};
