#pragma once

#include <QHash>
#include <functional>
#include <optional>

#include "core/child_window.h"
#include "platform/database.h"

class MemberEventsPage;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QueryModel;
class RowsModel;

// TFormfykh "会员消费": the counter. The operator finds the member (card number, pinyin code or
// phone), sees his card, history and exchanges, and starts a consumption or a reversal from here.
// After every operation the window is cleared for the next customer.
class TFormfykh : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormfykh(Services& services, QWidget* parent = nullptr);

    // An operation of another window on the member shown (count consumption and its reversal,
    // points exchange), behind the button of that caption. Until one is set, the button stays
    // disabled.
    using Operation = std::function<void(TFormfykh&)>;
    void setOperation(const QString& caption, Operation operation);

    QLineEdit* searchEdit() const { return search_; }
    // The member field of a `fy_khkhb` column ("fykh", "fyxm", ...).
    QLineEdit* memberField(const QString& column) const { return fields_.value(column); }
    QPushButton* button(const QString& caption) const { return buttons_.value(caption); }
    QTabWidget* pages() const { return pages_; }
    MemberEventsPage* eventsPage() const { return events_; }
    QTableView* historyGrid() const { return historyGrid_; }
    QueryModel* historyModel() const { return historyModel_; }
    QTableView* linesGrid() const { return linesGrid_; }
    RowsModel* linesModel() const { return linesModel_; }
    QTableView* exchangeGrid() const { return exchangeGrid_; }
    RowsModel* exchangeModel() const { return exchangeModel_; }
    // The six panels of the totals line: caption, value, caption, value, caption, value.
    QLabel* totalsPanel(int i) const { return totals_.value(i); }
    QString cardShown() const;
    std::optional<Row> memberShown() const { return member_; }

    void lookUp();
    void browse();
    void clearScreen();
    void newConsumption();
    void reverseConsumption();
    // Prints this counter's last receipt again (a jammed or torn receipt).
    void reprintReceipt();
    void addMember();
    void showLinesOf(int historyRow);
    void reloadExchanges();

  private:
    void find(bool everyCard);
    void showMember(const Row& card);
    bool requireCard();
    // Empties the item list and asks for the member's password; false when the operation stops.
    bool prepareOperation();
    void openItemWindow(bool reversal);
    void reloadHistory();
    void reloadTotals();
    void runOperation(const QString& caption);

    QLineEdit* search_;
    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, Operation> operations_;
    QTabWidget* pages_;
    MemberEventsPage* events_;
    QTableView* historyGrid_;
    QueryModel* historyModel_;
    QTableView* linesGrid_;
    RowsModel* linesModel_;
    QTableView* exchangeGrid_;
    RowsModel* exchangeModel_;
    QList<QLabel*> totals_;
    std::optional<Row> member_;
};
