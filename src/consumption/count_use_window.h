#pragma once

#include <QDialog>
#include <functional>

#include "consumption/count_use_ops.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RowsModel;
class TFormfykh;

// What the counter window hands over: the member, the remaining uses it showed ("卡内剩余次数：")
// and the start value of the count field.
struct CountUseWindowMember {
    CounterMember member;
    QString remaining;
    QString quantity = QStringLiteral("1");
};

// TFormcsxh "次数消费": the operator picks services from the member's count items into a list
// of uses taken; the items show their uses left less those pending. "确定" records everything at
// once; "取消" or closing the window leaves the member's uses as they were.
class TFormcsxh : public QDialog {
    Q_OBJECT
  public:
    TFormcsxh(Services& services, CountUseWindowMember member, QWidget* parent = nullptr);

    QTableView* itemsGrid() const { return itemsGrid_; }
    RowsModel* itemsModel() const { return itemsModel_; }
    QTableView* linesGrid() const { return linesGrid_; }
    RowsModel* linesModel() const { return linesModel_; }
    QLineEdit* quantityEdit() const { return quantity_; }
    QComboBox* employeeBox() const { return employee_; }
    QLineEdit* remarkEdit() const { return remark_; }
    QLineEdit* field(int i) const { return fields_.value(i); }
    QPushButton* button(const QString& caption) const;
    CountDirection direction() const { return direction_; }

    void addSelected();
    void removeSelected();
    void confirm();
    void previewReceipt();
    void reload();

    void done(int result) override;

  protected:
    TFormcsxh(Services& services, CountUseWindowMember member, CountDirection direction, QWidget* parent);

  private:
    void build();

    Services& services_;
    CountUseWindowMember member_;
    CountDirection direction_;
    bool confirmed_ = false;
    QList<QLineEdit*> fields_;
    QTableView* itemsGrid_ = nullptr;
    RowsModel* itemsModel_ = nullptr;
    QTableView* linesGrid_ = nullptr;
    RowsModel* linesModel_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QComboBox* employee_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QList<QPushButton*> buttons_;
};

// TFormcsxhcz "次数消费冲正": the same list, giving uses back to correct a wrong count
// consumption (consumption records are never deleted; a correction is a second record).
class TFormcsxhcz : public TFormcsxh {
    Q_OBJECT
  public:
    TFormcsxhcz(Services& services, CountUseWindowMember member, QWidget* parent = nullptr);
};

// Puts "计次消费" and "次数消费冲正" on the counter window.
void installCountUse(TFormfykh& counter, Services& services);
