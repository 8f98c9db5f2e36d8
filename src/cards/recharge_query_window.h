#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

#include "core/services.h"

class QLabel;
class QLineEdit;
class QTableView;
class QueryModel;

// TFormczcx "充值查询": the deposits of a card (number prefix) over a period, with the total
// paid and credited and the split between card issue and direct recharges (recharge and count
// renewal).
class TFormczcx : public QDialog {
    Q_OBJECT
  public:
    explicit TFormczcx(Services& services, QWidget* parent = nullptr);

    QLineEdit* from() const { return from_; }
    QLineEdit* to() const { return to_; }
    QLineEdit* card() const { return card_; }
    QTableView* grid() const { return grid_; }
    QueryModel* model() const { return model_; }
    // "总充值金额", "总可消费金额", "办卡充值金额", "直接充值金额": the value labels.
    QLabel* total(const QString& caption) const { return totals_.value(caption); }

    void query();
    void exportList();

    // Writes the list to a workbook; tests replace it.
    std::function<bool(QTableView*)> exportGrid;

  private:
    Services& services_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLineEdit* card_;
    QTableView* grid_;
    QueryModel* model_;
    QHash<QString, QLabel*> totals_;
};
