#pragma once

#include <QPair>
#include <functional>
#include <optional>

#include "core/child_window.h"

class QLineEdit;
class QPushButton;
class QTableView;
class RowsModel;

// Tuserfm "用户管理": the operator accounts. Browse, add ("新增") and edit ("修改") states; the
// super user "admin" cannot be deleted and his code cannot be changed.
class Tuserfm : public ChildWindow {
    Q_OBJECT
  public:
    enum class Mode { Browse, Add, Edit };

    explicit Tuserfm(Services& services, QWidget* parent = nullptr);

    QLineEdit* codeField() const { return code_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* numberField() const { return number_; }
    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }
    QPushButton* button(const QString& caption) const;
    Mode mode() const { return mode_; }
    QString selectedCode() const { return selectedCode_; }

    // The dialogs, replaceable in tests: the password for a save, the old and new password of a
    // change (nothing when closed without "确定"), and the new name (nothing when cancelled).
    std::function<QString()> askPassword;
    std::function<std::optional<QPair<QString, QString>>()> askPasswordChange;
    std::function<std::optional<QString>(const QString&)> askName;

    void reload();
    void selectRow(int row);
    void addOperator();
    void editOperator();
    void cancel();
    void save();
    void deleteOperator();
    void changePassword();
    void rename();

  private:
    // Reads the accounts into the grid; a failed read empties it and shows the database's message.
    bool showOperators();
    void setMode(Mode mode);
    void showRow(int row);
    void protectCode();
    int currentRow() const;
    void refuse(const QString& message, const QString& caption, const QString& field);

    Mode mode_ = Mode::Browse;
    QString selectedCode_;
    QString editedCode_;
    QLineEdit* code_;
    QLineEdit* name_;
    QLineEdit* number_;
    QTableView* grid_;
    RowsModel* model_;
};
