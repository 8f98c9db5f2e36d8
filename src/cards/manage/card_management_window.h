#pragma once

#include <QHash>
#include <functional>
#include <optional>

#include "core/child_window.h"
#include "members/card_list_ops.h"

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QueryModel;
class SmsFailurePanel;
class SmsSender;

// TFormfykgl "会员卡管理": the member card list with its search, the card operations on the
// current card, the member exports and the SMS messages to members.
class TFormfykgl : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormfykgl(Services& services, QWidget* parent = nullptr);

    // An operation on the current card that another card window provides (recharge, loss,
    // return, ...), behind the button or popup entry with that caption. Entries without one stay
    // disabled.
    using CardOperation = std::function<void(TFormfykgl&, const Row& card)>;
    void setCardOperation(const QString& caption, CardOperation operation);

    // Writes the list to a workbook; tests replace it to see what would be exported.
    std::function<bool(QTableView*)> exportList;

    QTableView* grid() const { return grid_; }
    QueryModel* model() const { return model_; }
    QLineEdit* searchEdit() const { return search_; }
    QLineEdit* birthdayEdit() const { return birthday_; }
    QLabel* progressLabel() const { return progress_; }
    QLabel* countLabel() const { return count_; }
    QWidget* failurePanel() const;
    QPlainTextEdit* failureList() const;
    QMenu* otherMenu() const { return otherMenu_; }
    QPushButton* button(const QString& caption) const;
    QAction* menuAction(const QString& caption) const;

    std::optional<Row> currentCard() const;
    void setCurrentRow(int row);

    // Reads the list again under the statement in use (new and changed cards show) and goes to
    // the given card when the list holds it, else stays on the same row.
    void reloadAt(const QString& fykh);
    // Opens the list again on all cards, whatever search it showed, and goes to the last card:
    // where the list goes once a card has been returned.
    void reloadAllToLast();

    void search();
    void quickSearch();
    void addMember();
    void editMember();
    void showMemberInfo();
    void exportMembers(MemberExport kind);
    void sendSingleSms();
    void sendBatchSms();

  private:
    void buildMenu();
    bool showRows(const PagedQuery& query);
    void runOperation(const QString& caption);

    QLineEdit* search_;
    QLineEdit* birthday_;
    QLabel* progress_;
    QLabel* count_;
    QTableView* grid_;
    QueryModel* model_;
    SmsFailurePanel* failurePanel_;
    SmsSender* sms_;
    QMenu* otherMenu_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, QAction*> actions_;
    QHash<QString, CardOperation> operations_;
};
