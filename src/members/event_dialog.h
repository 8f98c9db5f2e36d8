#pragma once

#include <QDialog>
#include <functional>

#include "core/services.h"
#include "platform/database.h"

class DateField;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class RowsModel;

// TFormxzsj "事件新增": one dated event of the member on the opener's screen. The card number
// and name are read from the opener when "确定" saves.
class TFormxzsj : public QDialog {
    Q_OBJECT
  public:
    TFormxzsj(Services& services, std::function<QString()> cardNumber, std::function<QString()> memberName,
              QWidget* parent = nullptr);

    // Add mode: the names from `fy_tsb`, today as the due date, an empty remark.
    void prepareAdd();
    // Modify mode: the fields of an existing event.
    void prepareChange(const QString& name, const QString& due, const QString& remark);

    QComboBox* eventName() const { return name_; }
    DateField* dueDate() const { return due_; }
    QLineEdit* remark() const { return remark_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* backButton() const { return back_; }

    void confirm();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void loadNames();

    Services& services_;
    std::function<QString()> cardNumber_;
    std::function<QString()> memberName_;
    QComboBox* name_;
    DateField* due_;
    QLineEdit* remark_;
    QPushButton* confirm_;
    QPushButton* back_;
};

// TFormxzsjxh "新增事件": the same dialog opened from the consumption window, on the member shown
// at the counter.
class TFormxzsjxh : public TFormxzsj {
    Q_OBJECT
  public:
    TFormxzsjxh(Services& services, std::function<QString()> cardNumber, std::function<QString()> memberName,
                QWidget* parent = nullptr);
};

// The member's events on the counter: the list with "添加", "修改" and "删除", the first two
// through TFormxzsjxh. The card and name are read from the window the page sits in.
class MemberEventsPage : public QWidget {
    Q_OBJECT
  public:
    MemberEventsPage(Services& services, std::function<QString()> cardNumber,
                     std::function<QString()> memberName, QWidget* parent = nullptr);

    // Lists the events of the card shown (none when no card is shown).
    void reload();
    void addEvent();
    void changeEvent();
    void deleteEvent();

    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }

    // How the dialog is shown; the window's own rule, so tests script it.
    std::function<int(QDialog*)> runModal;

  private:
    bool requireCard();
    int currentRow() const;
    void openDialog(const Row* existing);

    Services& services_;
    std::function<QString()> cardNumber_;
    std::function<QString()> memberName_;
    QTableView* grid_;
    RowsModel* model_;
};
