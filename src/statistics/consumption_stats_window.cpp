/*
 * Builds a four-tab statistics window in which each tab is a QueryPage whose statements callback
 * reads that tab's filter widgets only when a query runs, packs them into a ConsumptionFilter and
 * hands it to a query builder. On the summary tab, each finished query triggers summaryQueried. It
 * reads the takings per day for the same statements into takings_, which the chart and the printed
 * report's closing lines share. It then makes the first checkout current, and the grid's
 * currentRowChanged signal loads that checkout's lines by its "pzhm". The ranking tab creates the
 * SmsSender and wires two buttons that read member contacts from the last ranking query's list
 * statement.
 */
#include "statistics/consumption_stats_window.h"

#include "core/date_picker.h"
#include "core/filter_box.h"
#include "core/filter_names.h"
#include "core/grid.h"
#include "core/query_page.h"
#include "core/rows_model.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "sms/sms_sender.h"
#include "statistics/consumption_stats_ops.h"
#include "statistics/takings_chart.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Creates a filter line edit owned by the page through the Qt parent, capped at the given width so
// the filter row stays compact.
QLineEdit* textField(const QString& objectName, int width, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setMaximumWidth(width);
    return field;
}

// Shorthand for the right-aligned amount and count columns in the report tables below.
const ReportAlign kRight = ReportAlign::Right;

} // namespace

TFormxhtj::TFormxhtj(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormxhtj", tr("消费统计"), parent) {
    // tabs_ must exist before the builders run, because each one parents its QueryPage to it and
    // appends it with addTab, so the call order below is also the tab order.
    tabs_ = new QTabWidget(this);
    buildSummary();
    buildLines();
    buildRanking();
    buildEmployees();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
}

void TFormxhtj::buildSummary() {
    QueryPageShape shape;
    shape.name = "checkouts";
    shape.columns = {
        {"fykh", tr("会员卡号")},      {"fyxm", tr("会员姓名")},      {"cphm", tr("手机号")},
        {"yhfs", tr("优惠方式")},      {"ppxh", tr("爱好")},          {"fydj", tr("会员等级")},
        {"sj", tr("消费日期")},        {"fkfs", tr("付款方式")},      {"ssje", tr("总消费金额")},
        {"xsje", tr("现金收款")},      {"yye", tr("会员消费前余额")}, {"ckje", tr("会员卡消费")},
        {"xye", tr("会员消费后余额")}, {"xykje", tr("信用卡消费")},   {"djjfkje", tr("代金卷消费")},
        {"xhcs", tr("消费次数")},      {"sdjf", tr("所得积分")},      {"czy", tr("操作员")},
        {"bzsm", tr("备注说明")}};
    // Each totals entry pairs a caption with a field name of the totals statement the query
    // builder returns.
    shape.totals = {{tr("消费次数合计："), "xhcs"}, {tr("消费金额合计："), "ssje"}};
    shape.emptyMessage = tr("没有您需要查询的数据！");
    shape.buttons = {"查询", "报表", "导出Excel", "返回"};
    ListReport report;
    report.title = tr("会员消费汇总报表");
    report.orientation = QPageLayout::Landscape;
    report.columns = {{tr("会员卡号")},
                      {tr("会员姓名")},
                      {tr("消费日期"), 0, ReportAlign::Left, 1.6},
                      {tr("付款方式")},
                      {tr("总消费金额"), 0, kRight},
                      {tr("现金收款"), 0, kRight},
                      {tr("会员卡消费"), 0, kRight},
                      {tr("信用卡消费"), 0, kRight},
                      {tr("代金卷消费"), 0, kRight},
                      {tr("消费次数"), 0, kRight},
                      {tr("操作员"), 0, ReportAlign::Center}};
    // Report fields match report.columns by position, 11 each, so adding a column means adding its
    // field at the same index.
    report.fields = {"fykh", "fyxm", "sj", "fkfs", "ssje", "xsje", "ckje", "xykje", "djjfkje", "xhcs", "czy"};
    report.sums = {{"ssje", "ssje"}, {"xhcs", "xhcs"}};
    // The chart of the period prints with the list, as the day-by-day table of takings.
    report.closing = [this] { return takingsReportLines(takings_); };
    shape.report = report;
    // The lambda captures this, not the widgets, because summary_'s widget pointers are still null
    // here and are only filled in below; by the time a query runs they are set.
    shape.statements = [this] {
        ConsumptionFilter f;
        f.fydj = summary_.level->currentText();
        f.from = summary_.from->text();
        f.to = summary_.to->text();
        f.fykh = summary_.card->text();
        f.ppxh = summary_.hobby->text();
        return checkoutSummaryQuery(f);
    };
    // A reference, so every assignment through t fills the member that the statements lambda and
    // the slots read.
    SummaryTab& t = summary_;
    t.page = new QueryPage(services_, shape, tabs_);
    t.level = typedNameBox(services_.prompt, filterLevelNames(services_.db), "checkouts_fydj", t.page);
    t.page->addFilter(tr("会员等级"), t.level);
    // addDateRange returns the pair of date fields, which std::tie unpacks into from and to.
    std::tie(t.from, t.to) = t.page->addDateRange(tr("统计日期从"), tr("到"));
    t.card = textField("checkouts_fykh", 140, t.page);
    t.page->addFilter(tr("会员卡号"), t.card);
    t.hobby = textField("checkouts_ppxh", 120, t.page);
    t.page->addFilter(tr("品牌型号"), t.hobby);
    t.page->filterArea()->addStretch();
    connect(t.page, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);

    auto* group = new QGroupBox(tr("会员消费明细"), t.page);
    // The detail model gets its own statements per checkout in showCheckoutLines, separate from
    // the page's own model.
    t.linesModel = new QueryModel(services_.db,
                                  {{"spmc", tr("商品名称")},
                                   {"dj", tr("销售单价")},
                                   {"zzl", tr("折扣")},
                                   {"sl", tr("数量")},
                                   {"zhdj", tr("折后单价")},
                                   {"hjje", tr("消费金额")}},
                                  true, this);
    // A failed read in the detail grid is reported as an error prompt; nothing is retried.
    connect(t.linesModel, &QueryModel::readFailed, this,
            [this](const QString& m) { services_.prompt.error(m, tr("错误")); });
    t.lines = new QTableView(group);
    t.lines->setObjectName("checkoutLines");
    configureGrid(t.lines, t.linesModel);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(t.lines);
    // The lines group and the chart sit side by side below the main grid, each with stretch 1, so
    // they share the width equally.
    t.chart = new TakingsChart(t.page);
    auto* below = new QWidget(t.page);
    auto* belowLayout = new QHBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    belowLayout->addWidget(group, 1);
    belowLayout->addWidget(t.chart, 1);
    t.page->addBelowGrid(below, 1);

    // The main grid's current row drives the detail: moving the selection or double-clicking a row
    // both reload that row's lines.
    QTableView* headers = t.page->grid();
    connect(headers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showCheckoutLines(current.row()); });
    connect(headers, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { showCheckoutLines(index.row()); });
    // Clearing the page also empties takings_, so neither the chart nor the report's closing lines
    // keep figures from the previous query, and it blanks the detail grid.
    connect(t.page, &QueryPage::cleared, this, [this] {
        takings_.clear();
        summary_.chart->setTakings(takings_);
        summary_.linesModel->setQuery(noRows());
    });
    connect(t.page, &QueryPage::queried, this, &TFormxhtj::summaryQueried);
    tabs_->addTab(t.page, tr("会员消费汇总"));
}

// lastQuery is dereferenced without a check, since this runs only on the page's queried signal,
// after a query has been set. The takings read reuses the statements of that query, so chart and
// list cover the same filter.
void TFormxhtj::summaryQueried() {
    const auto read = checkoutTakings(services_.db, *summary_.page->lastQuery());
    if (read)
        takings_ = read.value();
    else
        services_.prompt.error(read.message(), tr("错误"));
    summary_.chart->setTakings(takings_);
    // The lines shown are those of the first checkout listed, never a checkout of the last query.
    QueryModel* model = summary_.page->model();
    // Setting the current index at the first data column emits currentRowChanged, which loads the
    // lines of row 0. An empty result clears the detail instead through the -1 case.
    if (model->rowCount() > 0)
        summary_.page->grid()->setCurrentIndex(model->index(0, model->firstDataColumn()));
    else
        showCheckoutLines(-1);
}

// Any row outside 0..rowCount-1 clears the detail. For example, -1, or 3 when the grid lists 3
// checkouts, both hand the model noRows().
void TFormxhtj::showCheckoutLines(int row) {
    QueryModel* headers = summary_.page->model();
    if (row < 0 || row >= headers->rowCount()) {
        summary_.linesModel->setQuery(noRows());
        return;
    }
    // Each checkout's lines are found by the "pzhm" value of its header row.
    const QString pzhm = headers->rowAt(row).value("pzhm").toString();
    const auto shown = summary_.linesModel->setQuery(checkoutLines(pzhm).paged());
    if (!shown) services_.prompt.error(shown.message(), tr("错误"));
}

// Builds the line-by-line tab in the same pattern as the summary, adding goods and
// serving-employee filters.
void TFormxhtj::buildLines() {
    QueryPageShape shape;
    shape.name = "consumptionLines";
    shape.columns = {{"drq", tr("消费日期")},  {"fykh", tr("会员卡号")}, {"fyxm", tr("会员姓名")},
                     {"cphm", tr("手机号")},   {"yhfs", tr("优惠方式")}, {"spmc", tr("商品名称")},
                     {"dj", tr("单价")},       {"zzl", tr("折扣")},      {"sl", tr("消费数量")},
                     {"zhdj", tr("折后单价")}, {"hjje", tr("消费金额")}, {"xhcs", tr("消费次数")},
                     {"ygxm", tr("服务员工")}, {"czy", tr("操作员")}};
    // Caption and full-width colon are translated separately and then joined.
    shape.totals = {{tr("总消费金额") + tr("："), "hjje"}, {tr("总消费次数") + tr("："), "xhcs"}};
    shape.emptyMessage = tr("没有您需要查询的数据！");
    shape.buttons = {"查询", "报表", "导出Excel", "返回"};
    ListReport report;
    report.title = tr("会员消费明细报表");
    report.orientation = QPageLayout::Landscape;
    // 11 report columns matched by position with the 11 fields below.
    report.columns = {{tr("消费日期"), 0, ReportAlign::Left, 1.1},
                      {tr("会员卡号")},
                      {tr("会员姓名")},
                      {tr("商品名称"), 0, ReportAlign::Left, 1.5},
                      {tr("单价"), 0, kRight},
                      {tr("折扣"), 0, kRight, 0.7},
                      {tr("消费数量"), 0, kRight},
                      {tr("消费金额"), 0, kRight},
                      {tr("消费次数"), 0, kRight},
                      {tr("服务员工")},
                      {tr("操作员"), 0, ReportAlign::Left, 0.8}};
    report.fields = {"drq", "fykh", "fyxm", "spmc", "dj", "zzl", "sl", "hjje", "xhcs", "ygxm", "czy"};
    report.sums = {{"hjje", "hjje"}, {"xhcs", "xhcs"}};
    shape.report = report;
    shape.statements = [this] {
        ConsumptionFilter f;
        f.goods = lines_.goods->text();
        f.fydj = lines_.level->currentText();
        f.from = lines_.from->text();
        f.to = lines_.to->text();
        f.fykh = lines_.card->text();
        f.ppxh = lines_.hobby->text();
        f.ygxm = lines_.employee->currentText();
        return consumptionLinesQuery(f);
    };
    LinesTab& t = lines_;
    t.page = new QueryPage(services_, shape, tabs_);
    t.goods = textField("lines_goods", 130, t.page);
    // The newline splits the filter caption over two lines.
    t.page->addFilter(tr("商品名称") + "\n" + tr("或拼音"), t.goods);
    t.level = typedNameBox(services_.prompt, filterLevelNames(services_.db), "lines_fydj", t.page);
    t.page->addFilter(tr("会员等级"), t.level);
    std::tie(t.from, t.to) = t.page->addDateRange(tr("日期从"), tr("到"));
    t.card = textField("lines_fykh", 140, t.page);
    t.page->addFilter(tr("会员卡号"), t.card);
    t.hobby = textField("lines_ppxh", 120, t.page);
    t.page->addFilter(tr("品牌型号"), t.hobby);
    t.employee = typedNameBox(services_.prompt, filterEmployeeNames(services_.db), "lines_ygxm", t.page);
    t.page->addFilter(tr("服务员工"), t.employee);
    t.page->filterArea()->addStretch();
    connect(t.page, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);
    tabs_->addTab(t.page, tr("会员消费明细"));
}

// Builds the ranking tab: the filters choose a level, a period and a sort order, and two extra
// buttons send SMS messages to the ranked members.
void TFormxhtj::buildRanking() {
    QueryPageShape shape;
    shape.name = "ranking";
    shape.columns = {{"fykh", tr("会员卡号")},  {"fyxm", tr("会员姓名")}, {"cphm", tr("手机号")},
                     {"yhfs", tr("优惠方式")},  {"fydj", tr("会员等级")}, {"zsl", tr("消费数量")},
                     {"zhjje", tr("消费金额")}, {"zxhcs", tr("消费次数")}};
    shape.emptyMessage = tr("没有您需要查询的数据！");
    // The SMS button texts here must match the strings used to look the buttons up with button()
    // further down.
    shape.buttons = {"查询", "报表", "返回", "导出Excel", "单个发短信", "批量发短信"};
    ListReport report;
    report.title = tr("会员消费排行报表");
    report.columns = {{tr("会员卡号")},
                      {tr("会员姓名")},
                      {tr("手机号"), 0, ReportAlign::Left, 1.3},
                      {tr("会员等级")},
                      {tr("消费数量"), 0, kRight},
                      {tr("消费金额"), 0, kRight},
                      {tr("消费次数"), 0, kRight}};
    report.fields = {"fykh", "fyxm", "cphm", "fydj", "zsl", "zhjje", "zxhcs"};
    shape.report = report;
    shape.statements = [this] {
        ConsumptionFilter f;
        f.fydj = ranking_.level->currentText();
        f.from = ranking_.from->text();
        f.to = ranking_.to->text();
        // Count wins if checked, then quantity; otherwise the order is by amount, which is also
        // the default set below.
        const RankingOrder order = ranking_.byCount->isChecked()      ? RankingOrder::Count
                                   : ranking_.byQuantity->isChecked() ? RankingOrder::Quantity
                                                                      : RankingOrder::Amount;
        auto query = rankingQuery(f, order, rankingReadFor(services_.db, f));
        // The ranking shows no totals line.
        if (query) query.value().totals.reset();
        return query;
    };
    RankingTab& t = ranking_;
    t.page = new QueryPage(services_, shape, tabs_);
    t.level = typedNameBox(services_.prompt, filterLevelNames(services_.db), "ranking_fydj", t.page);
    t.page->addFilter(tr("会员等级"), t.level);
    std::tie(t.from, t.to) = t.page->addDateRange(tr("统计日期从"), tr("到"));
    // The button group makes the three sort choices mutually exclusive.
    auto* order = new QButtonGroup(t.page);
    t.byAmount = new QRadioButton(tr("按消费金额排序"), t.page);
    t.byCount = new QRadioButton(tr("按消费次数排序"), t.page);
    t.byQuantity = new QRadioButton(tr("按消费数量排序"), t.page);
    for (QRadioButton* choice : {t.byAmount, t.byCount, t.byQuantity}) {
        order->addButton(choice);
        // Each radio button is added with an empty caption, since its own text names it.
        t.page->addFilter({}, choice);
    }
    t.byAmount->setChecked(true);
    // The progress label is handed to the SmsSender, which reports sending progress in it.
    t.progress = new QLabel(t.page);
    t.progress->setObjectName("progress");
    t.progress->setMinimumWidth(110);
    t.page->addFilter({}, t.progress);
    t.page->filterArea()->addStretch();
    connect(t.page, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);

    // The members the device refused a message, kept until emptied or hidden.
    auto* failures = new SmsFailurePanel(t.page);
    t.failurePanel = failures;
    t.failures = failures->list();
    // The failure panel sits in the grid's row, beside the ranked list.
    t.page->gridRow()->addWidget(failures);
    // sms_ exists only after this line; both send handlers use it, and they are connected right
    // below.
    sms_ = new SmsSender(this, services_, t.progress, failures);
    connect(t.page->button("单个发短信"), &QPushButton::clicked, this, &TFormxhtj::sendSingleSms);
    connect(t.page->button("批量发短信"), &QPushButton::clicked, this, &TFormxhtj::sendBatchSms);
    tabs_->addTab(t.page, tr("会员消费排行"));
}

void TFormxhtj::buildEmployees() {
    QueryPageShape shape;
    shape.name = "employeeService";
    // This tab shows no row-number column.
    shape.rowNumbers = false;
    shape.columns = {
        {"ygxm", tr("员工姓名")}, {"expr1001", tr("总服务金额")}, {"expr1002", tr("总服务次数")}};
    shape.buttons = {"查询", "报表", "导出Excel", "返回"};
    ListReport report;
    report.title = tr("员工服务统计报表");
    report.columns = {{tr("员工姓名")}, {tr("总服务金额"), 0, kRight}, {tr("总服务次数"), 0, kRight}};
    report.fields = {"ygxm", "expr1001", "expr1002"};
    shape.report = report;
    shape.statements = [this] {
        ConsumptionFilter f;
        f.from = employees_.from->text();
        f.to = employees_.to->text();
        f.ygxm = employees_.employee->currentText();
        return employeeServiceQuery(f);
    };
    EmployeeTab& t = employees_;
    t.page = new QueryPage(services_, shape, tabs_);
    // Both dates start as today's date in yyyy-MM-dd, so the first query covers only the current
    // day unless the user edits them.
    const QString today = services_.clock.today().toString("yyyy-MM-dd");
    t.from = textField("employeeService_from", 110, t.page);
    t.to = textField("employeeService_to", 110, t.page);
    t.from->setText(today);
    t.to->setText(today);
    t.page->addFilter(tr("日期从"), t.from);
    t.page->addFilter(tr("到"), t.to);
    t.employee =
        typedNameBox(services_.prompt, filterEmployeeNames(services_.db), "employeeService_ygxm", t.page);
    t.page->addFilter(tr("服务员工"), t.employee);
    auto* hint = new QLabel(tr("提示：请先点击“查询”按钮！"), t.page);
    hint->setStyleSheet("color: red");
    t.page->addFilter({}, hint);
    t.page->filterArea()->addStretch();
    // Lets the page move focus to a date field by its name: "from" or "to" reach the plain line
    // edits, and any other name does nothing.
    t.page->focusField = [this](const QString& field) {
        if (field == "from") employees_.from->setFocus();
        if (field == "to") employees_.to->setFocus();
    };
    connect(t.page, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);
    tabs_->addTab(t.page, tr("员工服务统计"));
}

// Requires both a query already run and at least one row, so the SMS handlers never read contacts
// from an empty or absent list.
bool TFormxhtj::rankingShown() const {
    return ranking_.page->lastQuery() && ranking_.page->model()->rowCount() > 0;
}

// Unlike the batch send, this one also checks sms_->ready() before doing anything.
void TFormxhtj::sendSingleSms() {
    if (!rankingShown() || !sms_->ready()) return;
    // With no current row, currentIndex().row() is -1, which is clamped to 0, so the first ranked
    // member is used.
    const int row = std::max(0, ranking_.page->grid()->currentIndex().row());
    // Reads one contact, at offset row, from the last ranking list statement, so the member
    // matches the grid's order.
    const auto contact = rankingContacts(services_.db, ranking_.page->lastQuery()->list, row, 1);
    if (!contact) {
        services_.prompt.error(contact.message(), tr("错误"));
        return;
    }
    // An empty read sends nothing and shows no message.
    if (contact->isEmpty()) return;
    sms_->sendOne(smsRecipient(contact->first()));
}

// The first callback turns the first limit ranked rows into recipients. For example, a limit of 50
// reads rows 0 to 49 of the last list. A read error becomes a refusal carrying the same message.
void TFormxhtj::sendBatchSms() {
    if (!rankingShown()) return;
    sms_->sendBatch(
        [this](int limit) -> Outcome<QList<SmsRecipient>> {
            const auto contacts = rankingContacts(services_.db, ranking_.page->lastQuery()->list, 0, limit);
            if (!contacts) return Outcome<QList<SmsRecipient>>::refuse(contacts.message());
            QList<SmsRecipient> recipients;
            for (const Row& r : contacts.value())
                recipients << smsRecipient(r);
            return recipients;
        },
        [this] {
            // The second callback makes the first ranked row current.
            QueryModel* model = ranking_.page->model();
            ranking_.page->grid()->setCurrentIndex(model->index(0, model->firstDataColumn()));
        });
}
