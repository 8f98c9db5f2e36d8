/*
 * Runs the account check on a worker thread with its own database connection, opened from the
 * settings of the window's connection, and shows the differences in a grid. start creates the
 * thread. The thread posts progress and its final outcome back to the window as queued calls, each
 * guarded by a QPointer. cancel sets an atomic flag that the thread's progress callback returns to
 * reconcileAccounts. done joins and deletes the thread and then fills the model. The destructor
 * sets the same flag and waits for the thread.
 */
#include "accounts/reconciliation_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QVBoxLayout>

#include "core/grid.h"
#include "core/rows_model.h"
#include "core/services.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/workbook_writer.h"

namespace {

// These keys must match the ones done writes into each row.
QList<GridColumn> differenceColumns() {
    return {{"fykh", QObject::tr("会员卡号")}, {"fyxm", QObject::tr("姓名")},
            {"xm", QObject::tr("项目")},       {"jlsd", QObject::tr("记录所得")},
            {"dqsz", QObject::tr("当前数值")}, {"ce", QObject::tr("差额")}};
}

// The store the window's connection works on, for a connection of the check's own thread.
Database::Options sameStore(Database& db) {
    // The options are rebuilt from the window's open connection. SQLite needs only the file path;
    // any other driver takes host, port, database, user and password.
    const QSqlDatabase h = db.handle();
    Database::Options o;
    o.driver = h.driverName();
    if (o.driver == QLatin1String("QSQLITE")) {
        o.path = h.databaseName();
        return o;
    }
    o.host = h.hostName();
    o.port = h.port();
    o.name = h.databaseName();
    o.user = h.userName();
    o.password = h.password();
    // The connect options look like "sslmode=require;connect_timeout=5". Each entry is split at
    // its first '=', so "connect_timeout=5" gives the key connect_timeout and the value 5. Only
    // these two keys are carried over; any other entry is dropped.
    for (const QString& option : h.connectOptions().split(';', Qt::SkipEmptyParts)) {
        const QString key = option.section('=', 0, 0).trimmed();
        const QString value = option.section('=', 1).trimmed();
        if (key == QLatin1String("sslmode")) o.sslMode = value;
        if (key == QLatin1String("connect_timeout")) o.connectTimeout = value.toInt();
    }
    return o;
}

} // namespace

ReconciliationWindow::ReconciliationWindow(Services& services, QWidget* parent)
    : ChildWindow(services, "ReconciliationWindow", tr("账户核对"), parent) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    start_ = new QPushButton(tr("开始核对"), this);
    start_->setObjectName("start");
    cancel_ = new QPushButton(tr("取消"), this);
    cancel_->setObjectName("cancel");
    cancel_->setEnabled(false);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setVisible(false);
    top->addWidget(start_);
    top->addWidget(cancel_);
    top->addWidget(progress_, 1);
    layout->addLayout(top);
    summary_ = new QLabel(tr("按“开始核对”由记录重算每张会员卡的余额、积分、累计消费和次数"), this);
    summary_->setObjectName("summary");
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    model_ = new RowsModel(differenceColumns(), true, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    grid_->setModel(model_);
    // The grid is read-only because the differences are results, not data to edit.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* exportButton = new QPushButton(tr("导出Excel"), this);
    exportButton->setObjectName("export");
    auto* close = new QPushButton(tr("关闭"), this);
    close->setObjectName("close");
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(start_, &QPushButton::clicked, this, &ReconciliationWindow::start);
    connect(cancel_, &QPushButton::clicked, this, &ReconciliationWindow::cancel);
    connect(exportButton, &QPushButton::clicked, this, &ReconciliationWindow::exportDifferences);
    connect(close, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    resize(760, 520);
}

ReconciliationWindow::~ReconciliationWindow() {
    // Setting the flag makes the progress callback return false, so the check stops at its next
    // step. Waiting keeps the thread from running past the window's destruction.
    if (worker_) {
        cancelled_ = true;
        worker_->wait();
    }
}

void ReconciliationWindow::start() {
    // Only one check runs at a time. A second click while a check runs does nothing.
    if (worker_) return;
    cancelled_ = false;
    // Clearing the old result and rows first means a failed run shows nothing stale.
    result_.reset();
    model_->setRows({});
    start_->setEnabled(false);
    cancel_->setEnabled(true);
    // A 0..0 range shows a busy bar until the first progress report sets a real range.
    progress_->setRange(0, 0);
    progress_->setValue(0);
    progress_->setVisible(true);
    summary_->setStyleSheet({});
    summary_->setText(tr("正在核对……"));
    // The options are read here, on the window's thread. A Qt SQL connection may only be used in
    // the thread that created it, so the worker opens its own connection from these values.
    const Database::Options options = sameStore(services_.db);
    QPointer<ReconciliationWindow> self(this);
    worker_ = QThread::create([this, options, self] {
        Outcome<Reconciliation> outcome = Outcome<Reconciliation>::refuse(tr("无法连接数据库"));
        {
            // The connection is named after the worker thread's id, which keeps it apart from the
            // window's connection.
            Database db(QStringLiteral("accounts-check-%1").arg(quintptr(QThread::currentThreadId())));
            QString error;
            if (!db.open(options, &error)) {
                outcome = Outcome<Reconciliation>::refuse(error, {}, tr("错误"));
            } else {
                // This callback runs on the worker thread. It posts the progress to the window's
                // thread and returns the cancel flag, so a cancel takes effect at the next step
                // boundary.
                outcome = reconcileAccounts(db, [this, self](int done, int steps) {
                    QMetaObject::invokeMethod(
                        this,
                        [self, done, steps] {
                            // self is null once the window is gone, so a late report is dropped.
                            if (self) self->progressed(done, steps);
                        },
                        Qt::QueuedConnection);
                    return !cancelled_.load();
                });
            }
        }
        // The outcome is copied into the queued call, which carries it to the window's thread.
        // Posting it is the worker's last act.
        QMetaObject::invokeMethod(
            this,
            [self, outcome] {
                if (self) self->done(outcome);
            },
            Qt::QueuedConnection);
    });
    worker_->start();
}

void ReconciliationWindow::cancel() {
    // Cancelling only raises the flag. The result still arrives through done, marked cancelled.
    // Disabling the button stops a repeated click.
    cancelled_ = true;
    cancel_->setEnabled(false);
}

void ReconciliationWindow::progressed(int done, int steps) {
    progress_->setRange(0, steps);
    progress_->setValue(done);
}

void ReconciliationWindow::done(const Outcome<Reconciliation>& outcome) {
    // done is posted as the worker's last act, so this wait returns at once before the thread
    // object is deleted.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    start_->setEnabled(true);
    cancel_->setEnabled(false);
    progress_->setVisible(false);
    // On a failure, result_ stays empty and the grid stays cleared, as start left them.
    if (!outcome) {
        summary_->setText(outcome.message());
        services_.prompt.error(outcome.message(), tr("错误"));
        emit finished();
        return;
    }
    result_ = outcome.value();
    QList<Row> rows;
    for (const AccountDifference& d : result_->differences) {
        Row r;
        r.insert("fykh", d.fykh);
        r.insert("fyxm", d.fyxm);
        r.insert("xm", d.item);
        r.insert("jlsd", d.recorded);
        r.insert("dqsz", d.stored);
        r.insert("ce", d.difference());
        rows << r;
    }
    // Each difference becomes a row of the grid, with d.difference() as stored minus recorded.
    model_->setRows(rows);
    summary_->setText(summaryText());
    // The summary turns red only when some card differs.
    summary_->setStyleSheet(result_->differences.isEmpty() ? QString() : QStringLiteral("color: red;"));
    emit finished();
}

QString ReconciliationWindow::summaryText() const {
    // This is empty before any check has finished, or after a failed one.
    return result_ ? reconciliationSummary(*result_) : QString();
}

void ReconciliationWindow::exportDifferences() {
    // When there are no differences there is nothing to export, so no file is written.
    if (model_->rowCount() == 0) return;
    exportModel(*model_, model_->firstDataColumn(), services_, writer);
}
