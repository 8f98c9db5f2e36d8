#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

#include "core/services.h"
#include "platform/database.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RowsModel;

// TFormjcxf "计次续费": the card's count items, and the items being bought for it (the pending
// count-item list), added one service at a time or as a package through TFormxzfwcs2. "保存"
// hands the total to the charge window TFormjffs1, which settles the renewal; the window closes
// with it.
class TFormjcxf : public QDialog {
    Q_OBJECT
  public:
    // `card` is the card list's current row.
    TFormjcxf(Services& services, const Row& card, QWidget* parent = nullptr);

    QLineEdit* cardNumber() const { return fykh_; }
    QLineEdit* memberName() const { return fyxm_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableView* itemGrid() const { return itemGrid_; }
    QTableView* pendingGrid() const { return pendingGrid_; }
    RowsModel* itemModel() const { return items_; }
    RowsModel* pendingModel() const { return pending_; }
    QPushButton* button(const QString& caption) const;
    bool renewed() const { return renewed_; }

    void reload();
    void addItem();
    void changeItem();
    void deleteItem();
    void save();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Services& services_;
    QLineEdit* fykh_;
    QLineEdit* fyxm_;
    QLineEdit* yhfs_;
    QTabWidget* tabs_;
    QTableView* itemGrid_;
    QTableView* pendingGrid_;
    RowsModel* items_;
    RowsModel* pending_;
    QHash<QString, QPushButton*> buttons_;
    bool renewed_ = false;
};
