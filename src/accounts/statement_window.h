#pragma once

#include <memory>

#include "accounts/statement_ops.h"
#include "core/child_window.h"

class QLabel;
class QLineEdit;
class QTableView;
class RowsModel;
class WorkbookWriter;

// "会员账户明细": every movement of one card's money, points and accumulated consumption with the
// running values, for a period, and whether the card agrees with them.
class AccountStatementWindow : public ChildWindow {
    Q_OBJECT
  public:
    AccountStatementWindow(Services& services, const QString& fykh, QWidget* parent = nullptr);
    ~AccountStatementWindow() override;

    // Reads the statement again for the typed period; false when refused (and said).
    bool refresh();
    const AccountStatement& statement() const { return statement_; }
    RowsModel* model() const { return model_; }
    QString closingNote() const;
    void printStatement();
    void exportStatement();
    WorkbookWriter* writer = nullptr; // tests put a recording one here

  private:
    QString fykh_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* note_ = nullptr;
    QTableView* grid_ = nullptr;
    RowsModel* model_ = nullptr;
    AccountStatement statement_;
};
