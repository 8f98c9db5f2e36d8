#pragma once

#include <functional>

#include "core/child_window.h"
#include "statistics/shift_ops.h"

class DateField;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableView;
class QueryModel;
class QueryPage;
class SmsSender;
class TakingsChart;

// TFormxhtj "消费统计": the checkouts of a period with their lines and takings per day
// ("会员消费汇总"), the consumption lines ("会员消费明细"), the members who spent most with SMS
// messages to them ("会员消费排行") and what each employee served ("员工服务统计").
class TFormxhtj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormxhtj(Services& services, QWidget* parent = nullptr);

    struct SummaryTab {
        QueryPage* page = nullptr;
        QComboBox* level = nullptr;
        DateField* from = nullptr;
        DateField* to = nullptr;
        QLineEdit* card = nullptr;
        QLineEdit* hobby = nullptr;
        QTableView* lines = nullptr; // the lines of the current checkout
        QueryModel* linesModel = nullptr;
        TakingsChart* chart = nullptr;
    };
    struct LinesTab {
        QueryPage* page = nullptr;
        QLineEdit* goods = nullptr;
        QComboBox* level = nullptr;
        DateField* from = nullptr;
        DateField* to = nullptr;
        QLineEdit* card = nullptr;
        QLineEdit* hobby = nullptr;
        QComboBox* employee = nullptr;
    };
    struct RankingTab {
        QueryPage* page = nullptr;
        QComboBox* level = nullptr;
        DateField* from = nullptr;
        DateField* to = nullptr;
        QRadioButton* byAmount = nullptr;
        QRadioButton* byCount = nullptr;
        QRadioButton* byQuantity = nullptr;
        QLabel* progress = nullptr;
        QWidget* failurePanel = nullptr;
        QPlainTextEdit* failures = nullptr;
    };
    struct EmployeeTab {
        QueryPage* page = nullptr;
        QLineEdit* from = nullptr; // typed dates, without a picker
        QLineEdit* to = nullptr;
        QComboBox* employee = nullptr;
    };

    QTabWidget* tabs() const { return tabs_; }
    const SummaryTab& summary() const { return summary_; }
    const LinesTab& lines() const { return lines_; }
    const RankingTab& ranking() const { return ranking_; }
    const EmployeeTab& employees() const { return employees_; }
    // The takings per day of the last summary query, as charted and printed.
    const QList<DailyTakings>& takings() const { return takings_; }

    // Shows the lines of the checkout on that row of the summary (none for -1).
    void showCheckoutLines(int row);
    // "单个发短信" to the member of the current ranking row, "批量发短信" to the first N rows.
    void sendSingleSms();
    void sendBatchSms();

  private:
    void buildSummary();
    void buildLines();
    void buildRanking();
    void buildEmployees();
    void summaryQueried();
    // True when a ranking query has listed members.
    bool rankingShown() const;

    QTabWidget* tabs_;
    SummaryTab summary_;
    LinesTab lines_;
    RankingTab ranking_;
    EmployeeTab employees_;
    SmsSender* sms_ = nullptr;
    QList<DailyTakings> takings_;
};
