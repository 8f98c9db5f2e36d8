#pragma once

#include <QDialog>
#include <QHash>

#include "core/services.h"

class QLabel;
class QLineEdit;
class QTableView;
class QueryModel;
class QueryPage;

// TFormczcx "充值查询": the deposits of a card (number prefix) over a period grouped by kind, with
// the total paid and credited and the split between card issue and direct deposits (recharges
// and count renewals).
class TFormczcx : public QDialog {
    Q_OBJECT
  public:
    explicit TFormczcx(Services& services, QWidget* parent = nullptr);

    QLineEdit* from() const { return from_; }
    QLineEdit* to() const { return to_; }
    QLineEdit* card() const { return card_; }
    QueryPage* page() const { return page_; }
    QTableView* grid() const;
    QueryModel* model() const;
    // "总充值金额", "总可消费金额", "办卡充值金额", "直接充值金额": the value labels.
    QLabel* total(const QString& caption) const { return totals_.value(caption); }

    // "查询": false when a typed date was refused or the database failed.
    bool query();
    void exportList();

  private:
    void showTotals();

    Services& services_;
    QueryPage* page_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLineEdit* card_;
    QHash<QString, QLabel*> totals_;
};
