/*
 * Builds the "综合统计" window with two tabs, each with its own date, time and operator fields in
 * period_[0] and period_[1]. The deposits tab is a QueryPage whose statements are rebuilt from
 * filter(0) each time it queries. The takings tab is assembled here: its "查询" reads shift figures
 * and daily takings for filter(1), then fills a grid of labels keyed by caption, the two header
 * lines and the chart. "打印" prints what the last successful query stored, so a query must come
 * first. Both operator boxes get the same codes at construction, and setOperator changes them
 * together.
 */
#include "statistics/comprehensive_window.h"

#include "core/date_picker.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/query_page.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"
#include "platform/report.h"
#include "statistics/takings_chart.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormzhtj::TFormzhtj(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormzhtj", tr("综合统计"), parent) {
    tabs_ = new QTabWidget(this);

    QueryPageShape shape;
    shape.name = "deposits";
    shape.columns = {{"fykh", tr("会员卡号")}, {"fyxm", tr("会员姓名")},    {"cphm", tr("手机号码")},
                     {"yhfs", tr("优惠方式")}, {"fydj", tr("会员等级")},    {"jfsj", tr("交费日期")},
                     {"ckje", tr("交费金额")}, {"kxhje", tr("可消费金额")}, {"czy", tr("操作员")}};
    shape.totals = {{tr("交费金额合计："), "ckje"}, {tr("可消费金额合计："), "kxhje"}};
    shape.emptyMessage = tr("没有您需要查询的数据！");
    shape.buttons = {"查询", "返回", "导出Excel"};
    // The lambda reads filter(0) when the page queries, so it uses the fields as they are at that
    // moment, not at construction.
    shape.statements = [this] { return shiftDepositsQuery(filter(0)); };
    deposits_ = new QueryPage(services_, shape, tabs_);
    // The period is made before the addFilter calls, which place its widgets on the page.
    period_[0] = makePeriod(deposits_);
    deposits_->addFilter(tr("统计日期从"), period_[0].fromDate);
    deposits_->addFilter({}, period_[0].fromTime);
    deposits_->addFilter(tr("到"), period_[0].toDate);
    deposits_->addFilter({}, period_[0].toTime);
    deposits_->addFilter(tr("操作员"), period_[0].czy);
    deposits_->filterArea()->addStretch();
    // The page names a field such as "fromDate" and gets focus moved to it on tab 0. Names that
    // focus() does not know are ignored.
    deposits_->focusField = [this](const QString& field) { focus(0, field); };
    connect(deposits_, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);

    tabs_->addTab(deposits_, tr("充值记录"));
    // The tab indexes 0 and 1 match period_[0] and period_[1]. buildTakingsTab also creates
    // period_[1].
    tabs_->addTab(buildTakingsTab(), tr("综合数据"));
    // Leaving the deposits closes their list.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { deposits_->clear(); });

    // Operator codes in table order; an empty first entry stands for every operator.
    const auto codes = readList(services_.db, "select dm from userk order by dm");
    // This must come after buildTakingsTab, because period_[1].czy is null until then.
    for (Period& p : period_) {
        p.czy->addItem(QString());
        if (codes)
            for (const Row& r : codes.value())
                p.czy->addItem(r.value("dm").toString());
    }
    // When the read fails, both boxes still hold the empty entry, so queries can run for every
    // operator.
    if (!codes) services_.prompt.error(codes.message(), tr("错误"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
}

TFormzhtj::Period TFormzhtj::makePeriod(QWidget* owner) {
    Period p;
    p.fromDate = new DateField(services_.clock, owner);
    p.toDate = new DateField(services_.clock, owner);
    p.fromDate->setDate(services_.clock.today());
    // Both ends default to today, so a fresh window covers today from 0:00:00 to 23:59:59.
    p.toDate->setDate(services_.clock.today());
    p.fromDate->setMaximumWidth(150);
    p.toDate->setMaximumWidth(150);
    // The period starts at the first second of the day and takes in its last second.
    p.fromTime = new QLineEdit("0:00:00", owner);
    p.toTime = new QLineEdit("23:59:59", owner);
    p.fromTime->setMaximumWidth(80);
    p.toTime->setMaximumWidth(80);
    p.czy = new QComboBox(owner);
    p.czy->setMinimumWidth(100);
    // Picking the start date moves focus to the end date. toDate is captured by value because p is
    // a local that is returned by copy.
    connect(p.fromDate, &DateField::picked, p.toDate, [to = p.toDate] { to->edit()->setFocus(); });
    return p;
}

QWidget* TFormzhtj::buildTakingsTab() {
    auto* tab = new QWidget(tabs_);
    tab->setObjectName("takings");
    period_[1] = makePeriod(tab);
    auto* group = new QGroupBox(tr("查询条件"), tab);
    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(tr("统计日期从"), group));
    fields->addWidget(period_[1].fromDate);
    fields->addWidget(period_[1].fromTime);
    fields->addWidget(new QLabel(tr("到"), group));
    fields->addWidget(period_[1].toDate);
    fields->addWidget(period_[1].toTime);
    fields->addWidget(new QLabel(tr("操作员"), group));
    fields->addWidget(period_[1].czy);
    fields->addStretch();
    auto* buttons = new QHBoxLayout;
    for (const char* caption : {"查询", "返回", "打印"}) {
        auto* b = new QPushButton(tr(caption), group);
        // The object name and the comparisons below use the untranslated caption, so translation
        // does not change which slot a button gets.
        b->setObjectName(QString::fromUtf8(caption));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (QString::fromUtf8(caption) == "查询")
            connect(b, &QPushButton::clicked, this, &TFormzhtj::queryTakings);
        if (QString::fromUtf8(caption) == "返回")
            connect(b, &QPushButton::clicked, this, &ChildWindow::closeWindow);
        if (QString::fromUtf8(caption) == "打印")
            connect(b, &QPushButton::clicked, this, &TFormzhtj::printSheet);
    }
    buttons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(fields);
    groupLayout->addLayout(buttons);
    // Says what "实收现金" adds up; keep it in step with shiftFigures().
    auto* note = new QLabel(tr("提示：营业金额是所有消费和充值的总和，"
                               "实收现金是现金消费、现金交费和联合结帐现金的总和(没有减去退卡金额)！"),
                            tab);
    note->setObjectName("note");
    note->setStyleSheet("color: red");
    note->setWordWrap(true);
    groupLayout->addWidget(note);

    periodLine_ = new QLabel(tr("统计时间："), tab);
    operatorLine_ = new QLabel(tr("操作员："), tab);
    auto* header = new QHBoxLayout;
    header->addWidget(periodLine_);
    header->addSpacing(40);
    header->addWidget(operatorLine_);
    header->addStretch();

    auto* grid = new QGridLayout;
    // Default figures give only the captions. Pairs are laid out two per grid row: entry i=3 goes
    // to row 1, caption in column 2 and value in column 3.
    const QList<std::pair<QString, double>> lines = shiftLines(ShiftFigures());
    for (int i = 0; i < lines.size(); ++i) {
        const QString& caption = lines[i].first;
        auto* value = new QLabel(tab);
        value->setObjectName(caption);
        value->setMinimumWidth(110);
        value->setFrameShape(QFrame::StyledPanel);
        // queryTakings finds each value label by the captions shiftLines gives, so the captions
        // must be the same for any figures.
        values_.insert(caption, value);
        grid->addWidget(new QLabel(caption, tab), i / 2, (i % 2) * 2, Qt::AlignRight);
        grid->addWidget(value, i / 2, (i % 2) * 2 + 1);
    }
    // Stretching the empty column 4 keeps the four used columns packed to the left.
    grid->setColumnStretch(4, 1);

    chart_ = new TakingsChart(tab);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(group);
    layout->addLayout(header);
    layout->addLayout(grid);
    // The stretch factor 1 gives the chart the height left over.
    layout->addWidget(chart_, 1);
    return tab;
}

void TFormzhtj::setOperator(const QString& code) {
    for (Period& p : period_) {
        // A code missing from the box is added first, so setCurrentText has an entry to select.
        if (p.czy->findText(code) < 0) p.czy->addItem(code);
        p.czy->setCurrentText(code);
    }
}

ShiftFilter TFormzhtj::filter(int tab) const {
    const Period& p = period_[tab];
    // The texts are passed unchecked. A refusal from shiftFigures names the field to focus.
    return {p.fromDate->text(), p.fromTime->text(), p.toDate->text(), p.toTime->text(), p.czy->currentText()};
}

// Only the four period field names move focus. The operator box and any other name do nothing.
void TFormzhtj::focus(int tab, const QString& field) {
    const Period& p = period_[tab];
    if (field == "fromDate") p.fromDate->edit()->setFocus();
    if (field == "fromTime") p.fromTime->setFocus();
    if (field == "toDate") p.toDate->edit()->setFocus();
    if (field == "toTime") p.toTime->setFocus();
}

QString TFormzhtj::figure(const QString& caption) const {
    const QLabel* label = values_.value(caption);
    // An unknown caption gives an empty string, because values_.value returns null for it.
    return label ? label->text() : QString();
}

QString TFormzhtj::periodLine() const {
    return periodLine_->text();
}

QString TFormzhtj::operatorLine() const {
    return operatorLine_->text();
}

void TFormzhtj::queryTakings() {
    const ShiftFilter f = filter(1);
    const auto read = shiftFigures(services_.db, f);
    if (!read) {
        // A refusal that names no field is an error with its own caption. One that names a field
        // becomes a warning, with focus moved to that field on tab 1.
        if (read.field().isEmpty()) {
            services_.prompt.error(read.message(), read.refusal().caption);
        } else {
            services_.prompt.warn(read.message());
            focus(1, read.field());
        }
        return;
    }
    // shiftPeriod is only reached after shiftFigures has accepted the same filter.
    const auto period = shiftPeriod(f);
    const auto takings = dailyTakings(services_.db, period->from, period->to, f.czy);
    if (!takings) {
        services_.prompt.error(takings.message(), tr("错误"));
        return;
    }
    // figures_ and takings_ change only when both reads succeed, so a failed query leaves the last
    // results shown and printable.
    figures_ = read.value();
    takings_ = takings.value();
    periodLine_->setText(tr("统计时间：") + figures_->periodText);
    operatorLine_->setText(tr("操作员：") + figures_->operatorText);
    for (const auto& [caption, value] : shiftLines(*figures_))
        values_[caption]->setText(shortestText(value));
    chart_->setTakings(takings_);
}

void TFormzhtj::printSheet() {
    // A period without takings still prints: the operator hands over a sheet of zeros.
    if (!figures_) {
        services_.prompt.info(tr("请先点击查询或没有您需要打印的数据！"));
        return;
    }
    // The sheet takes the shop name and the time of printing from clock.now(), not the time of the
    // query.
    services_.receipts.print(
        shiftSheet(*figures_, services_.session.shopName, services_.clock.now(), takings_));
}
