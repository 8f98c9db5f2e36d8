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

// The member's events with "添加", "修改" and "删除", the first two through the event dialog. The
// card and name are read from the window the page sits in. "修改" and "删除" act on the current
// row, the first one when none was picked.
class MemberEventsPage : public QWidget {
    Q_OBJECT
  public:
    // The counter lists the events with row numbers under the buttons and edits them in
    // TFormxzsjxh; the card issue window lists them above the buttons and edits them in TFormxzsj.
    enum class Host { Counter, CardIssue };

    MemberEventsPage(Services& services, std::function<QString()> cardNumber,
                     std::function<QString()> memberName, QWidget* parent = nullptr,
                     Host host = Host::Counter);

    // Lists the events of the card shown (none when no card is shown).
    void reload();
    void addEvent();
    void changeEvent();
    void deleteEvent();

    QTableView* grid() const { return grid_; }
    RowsModel* model() const { return model_; }
    QPushButton* addButton() const { return buttons_[0]; }
    QPushButton* changeButton() const { return buttons_[1]; }
    QPushButton* deleteButton() const { return buttons_[2]; }

    // After "会员卡号不能为空！": the window may take the focus to its card field.
    std::function<void()> onMissingCard;

  private:
    bool requireCard();
    int currentRow() const;
    void openDialog(const Row* existing);

    Services& services_;
    std::function<QString()> cardNumber_;
    std::function<QString()> memberName_;
    Host host_;
    QTableView* grid_;
    RowsModel* model_;
    QList<QPushButton*> buttons_;
};
