#pragma once

#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

#include "accounts/reconciliation_ops.h"
#include "core/child_window.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class RowsModel;
class WorkbookWriter;

// "账户核对": recomputes every card from its records on a connection of its own, off the window's
// thread, and lists the cards whose stored values differ.
class ReconciliationWindow : public ChildWindow {
    Q_OBJECT
  public:
    explicit ReconciliationWindow(Services& services, QWidget* parent = nullptr);
    ~ReconciliationWindow() override;

    void start();
    void cancel();
    bool isRunning() const { return worker_ != nullptr; }
    const std::optional<Reconciliation>& result() const { return result_; }
    RowsModel* model() const { return model_; }
    QString summaryText() const;
    void exportDifferences();
    WorkbookWriter* writer = nullptr; // tests put a recording one here

  signals:
    void finished();

  private:
    void progressed(int done, int steps);
    void done(const Outcome<Reconciliation>& outcome);

    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableView* grid_ = nullptr;
    RowsModel* model_ = nullptr;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::optional<Reconciliation> result_;
};
