/*
 * TFormfykh is the member counter: a card group with search buttons and read-only member fields,
 * history and exchange tabs, an events tab, and a grid of the chosen voucher's lines. A search or
 * browse goes through find(). find() picks a card, checks that it can be served, settles
 * session.currentAppointment, and then reloads the history, exchanges, totals and events. Clicking
 * a history row loads that voucher's lines. A new consumption or reversal runs prepareOperation(),
 * then opens a modal item window, and afterwards refreshes the totals and clears the screen.
 * Buttons for other windows' operations stay disabled until setOperation() registers a callback
 * for them.
 */
#include "consumption/consumption_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

#include "cards/issue/card_issue_window.h"
#include "consumption/appointment_picker.h"
#include "consumption/counter_ops.h"
#include "consumption/item_window.h"
#include "core/grid.h"
#include "core/money.h"
#include "core/query_page.h"
#include "core/rows_model.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "members/event_dialog.h"
#include "members/member_password_dialog.h"
#include "members/member_picker.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"

namespace {

// Pairs a label caption with the fy_khkhb column shown in a read-only field; the column also names
// the edit and keys it in fields_.
struct MemberFieldDef {
    const char* caption;
    const char* column;
};

// Thirteen entries laid out four per row give rows 0 to 3, with the last row holding only the
// validity date.
const MemberFieldDef kMemberFields[] = {
    {"会员卡号：", "fykh"},  {"会员姓名：", "fyxm"},  {"会员优惠方式：", "yhfs"}, {"会员卡等级：", "fydj"},
    {"会员积分：", "fyjf"},  {"卡内余额：", "kxhje"}, {"卡内剩余次数：", "ycs"},  {"个人爱好：", "ppxh"},
    {"联系电话：", "lxdh"},  {"联系地址：", "lxdz"},  {"手机号码：", "cphm"},     {"其它信息：", "qtxx"},
    {"卡有效日期:", "yxrq"},
};

// Buttons of operations other windows provide.
const char* const kOperationButtons[] = {"计次消费", "次数消费冲正", "新增商品", "删除商品", "账户明细"};

// An absent total shows as an empty panel; a present one goes through shortestText.
QString optionalText(const std::optional<double>& v) {
    return v ? shortestText(*v) : QString();
}

} // namespace

TFormfykh::TFormfykh(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormfykh", tr("会员消费"), parent) {
    // Each button is registered in buttons_ under its UTF-8 caption. The connects, setOperation
    // and runOperation all find buttons by caption, so those strings must match exactly.
    // setAutoDefault(false) keeps a button from becoming the default one when it has focus.
    auto addButton = [this](const char* caption, QWidget* parent) {
        auto* b = new QPushButton(tr(caption), parent);
        b->setObjectName(QString::fromUtf8(caption));
        b->setAutoDefault(false);
        buttons_.insert(QString::fromUtf8(caption), b);
        return b;
    };

    auto* cardGroup = new QGroupBox(tr("会员卡信息"), this);
    search_ = new QLineEdit(cardGroup);
    search_->setObjectName("search");
    search_->setMinimumWidth(180);
    auto* searchColumn = new QVBoxLayout;
    searchColumn->addWidget(
        new QLabel(tr("请输入会员卡号或姓名") + "\n" + tr("或拼音助记符或电话"), cardGroup));
    searchColumn->addWidget(search_);
    auto* searchButtons = new QGridLayout;
    searchButtons->addWidget(addButton("查询", cardGroup), 0, 0);
    searchButtons->addWidget(addButton("游览", cardGroup), 0, 1);
    searchButtons->addWidget(addButton("添加会员", cardGroup), 1, 0);
    searchButtons->addWidget(addButton("清除界面信息", cardGroup), 1, 1);
    searchColumn->addLayout(searchButtons);
    searchColumn->addStretch();

    auto* memberGrid = new QGridLayout;
    int i = 0;
    for (const MemberFieldDef& f : kMemberFields) {
        auto* edit = new QLineEdit(cardGroup);
        edit->setReadOnly(true);
        edit->setObjectName(QString::fromLatin1(f.column));
        fields_.insert(QString::fromLatin1(f.column), edit);
        // Entry i goes to row i/4: its label in column (i%4)*2 and its edit one column right. For
        // example, i=5 (kxhje) is row 1, label column 2, edit column 3.
        memberGrid->addWidget(new QLabel(tr(f.caption), cardGroup), i / 4, (i % 4) * 2, Qt::AlignRight);
        memberGrid->addWidget(edit, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    auto* cardLayout = new QHBoxLayout(cardGroup);
    cardLayout->addLayout(searchColumn);
    cardLayout->addLayout(memberGrid, 1);

    auto* historyGroup = new QGroupBox(tr("会员消费信息"), this);
    pages_ = new QTabWidget(historyGroup);
    auto* listPage = new QWidget(pages_);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(addButton("新增消费", listPage));
    listButtons->addWidget(addButton("计次消费", listPage));
    QPushButton* reverse = addButton("金额消费冲正", listPage);
    reverse->setStyleSheet("color: red");
    listButtons->addWidget(reverse);
    listButtons->addWidget(addButton("次数消费冲正", listPage));
    listButtons->addWidget(addButton("重打小票", listPage));
    listButtons->addWidget(addButton("账户明细", listPage));
    listButtons->addStretch();
    historyGrid_ = new QTableView(listPage);
    historyModel_ = new QueryModel(services_.db, historyColumns(), true, this);
    // Read failures of the history model surface as an error prompt, not an exception.
    connect(historyModel_, &QueryModel::readFailed, this,
            [this](const QString& m) { services_.prompt.error(m, tr("错误")); });
    // Rows that isReversalRow accepts are drawn red; other rows keep the default colour.
    historyModel_->setRowColour([](const Row& r) { return isReversalRow(r) ? QColor(Qt::red) : QColor(); });
    configureGrid(historyGrid_, historyModel_);
    historyGrid_->setColumnWidth(historyModel_->firstDataColumn(), 150);
    auto* totalsRow = new QHBoxLayout;
    // The six panels alternate caption and value. Indices 0, 2 and 4 carry captions; reloadTotals
    // fills 1, 3 and 5 with amount, uses and points.
    for (int p = 0; p < 6; ++p) {
        auto* panel = new QLabel(p == 0   ? tr("金额合计：")
                                 : p == 2 ? tr("次数合计：")
                                 : p == 4 ? tr("积分合计：")
                                          : QString(),
                                 listPage);
        panel->setObjectName(QString("totals%1").arg(p));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(70);
        totals_ << panel;
        totalsRow->addWidget(panel);
    }
    totalsRow->addStretch();
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->addLayout(listButtons);
    listLayout->addWidget(historyGrid_, 1);
    listLayout->addLayout(totalsRow);
    pages_->addTab(listPage, tr("消费列表"));

    auto* exchangePage = new QWidget(pages_);
    auto* exchangeButtons = new QHBoxLayout;
    exchangeButtons->addWidget(addButton("新增商品", exchangePage));
    exchangeButtons->addWidget(addButton("删除商品", exchangePage));
    exchangeButtons->addStretch();
    exchangeGrid_ = new QTableView(exchangePage);
    exchangeModel_ = new RowsModel(exchangeColumns(), true, this);
    configureGrid(exchangeGrid_, exchangeModel_);
    auto* exchangeLayout = new QVBoxLayout(exchangePage);
    exchangeLayout->addLayout(exchangeButtons);
    exchangeLayout->addWidget(exchangeGrid_, 1);
    pages_->addTab(exchangePage, tr("兑换商品"));
    // The events page gets callbacks, so it reads the card number and name current when it reloads
    // rather than values copied now.
    events_ = new MemberEventsPage(
        services_, [this] { return cardShown(); }, [this] { return fields_["fyxm"]->text().trimmed(); },
        pages_);
    pages_->addTab(events_, tr("会员事件"));
    auto* historyLayout = new QVBoxLayout(historyGroup);
    historyLayout->addWidget(pages_);

    auto* linesGroup = new QGroupBox(tr("会员消费商品详细列表"), this);
    linesGrid_ = new QTableView(linesGroup);
    linesModel_ = new RowsModel(historyLineColumns(), true, this);
    configureGrid(linesGrid_, linesModel_);
    // Every data column is set to 72 first; the first one is widened to 130 afterwards, so
    // swapping the two steps would undo the wider column.
    for (int c = linesModel_->firstDataColumn(); c < linesModel_->columnCount(); ++c)
        linesGrid_->setColumnWidth(c, 72);
    linesGrid_->setColumnWidth(linesModel_->firstDataColumn(), 130);
    auto* linesLayout = new QVBoxLayout(linesGroup);
    linesLayout->addWidget(linesGrid_);

    auto* lower = new QHBoxLayout;
    lower->addWidget(historyGroup, 3);
    lower->addWidget(linesGroup, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cardGroup);
    layout->addLayout(lower, 1);

    // Every caption listed must have been created through addButton above, since b is used without
    // a null check. A click goes through runOperation, which does nothing until setOperation has
    // stored a callback.
    for (const char* caption : kOperationButtons) {
        QPushButton* b = buttons_.value(QString::fromUtf8(caption));
        b->setEnabled(false);
        b->setToolTip(tr("此功能尚未安装"));
        connect(b, &QPushButton::clicked, this,
                [this, caption] { runOperation(QString::fromUtf8(caption)); });
    }
    connect(search_, &QLineEdit::returnPressed, this, &TFormfykh::lookUp);
    connect(buttons_["查询"], &QPushButton::clicked, this, &TFormfykh::lookUp);
    connect(buttons_["游览"], &QPushButton::clicked, this, &TFormfykh::browse);
    connect(buttons_["添加会员"], &QPushButton::clicked, this, &TFormfykh::addMember);
    connect(buttons_["清除界面信息"], &QPushButton::clicked, this, &TFormfykh::clearScreen);
    connect(buttons_["新增消费"], &QPushButton::clicked, this, &TFormfykh::newConsumption);
    connect(buttons_["金额消费冲正"], &QPushButton::clicked, this, &TFormfykh::reverseConsumption);
    connect(buttons_["重打小票"], &QPushButton::clicked, this, &TFormfykh::reprintReceipt);
    // Switching tabs reloads the exchanges; reloadExchanges returns at once when no card is shown.
    connect(pages_, &QTabWidget::currentChanged, this, &TFormfykh::reloadExchanges);
    connect(historyGrid_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { showLinesOf(index.row()); });

    // Starting from clearScreen leaves no member, no appointment and an empty history query.
    clearScreen();
}

void TFormfykh::reprintReceipt() {
    // reprintLast returning false means this counter has printed nothing yet, so only a notice is
    // shown.
    if (!services_.receipts.reprintLast()) services_.prompt.info(tr("本机还没有打印过小票！"));
}

// Replaces any earlier callback for the caption. The button is enabled only if one with that
// caption exists; otherwise the callback is stored but no click reaches it.
void TFormfykh::setOperation(const QString& caption, Operation operation) {
    operations_.insert(caption, std::move(operation));
    if (QPushButton* b = buttons_.value(caption)) {
        b->setEnabled(true);
        b->setToolTip(QString());
    }
}

// Order of checks: a callback must exist, then a card must be shown (prompting otherwise), then
// deleting needs a non-empty exchange list; only then does the callback get this window.
void TFormfykh::runOperation(const QString& caption) {
    const Operation operation = operations_.value(caption);
    if (!operation) return;
    if (!requireCard()) return;
    // Deleting an exchange needs one chosen from a list that is there.
    if (caption == QStringLiteral("删除商品") && exchangeModel_->rowCount() == 0) return;
    operation(*this);
}

// Empty means no member is shown; requireCard and the reloads use this as the test.
QString TFormfykh::cardShown() const {
    return fields_["fykh"]->text().trimmed();
}

bool TFormfykh::requireCard() {
    if (!cardShown().isEmpty()) return true;
    services_.prompt.info(tr("会员卡号不能为空！"));
    return false;
}

// Each field is filled by its column key through displayText. The validity date is then rewritten
// as yyyy-MM-dd, or left empty when dbDate cannot parse it.
void TFormfykh::showMember(const Row& card) {
    member_ = card;
    for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it)
        it.value()->setText(RowsModel::displayText(card.value(it.key())));
    const QDate validity = dbDate(card.value("yxrq"));
    fields_["yxrq"]->setText(validity.isValid() ? validity.toString("yyyy-MM-dd") : QString());
}

void TFormfykh::lookUp() {
    find(false);
}

void TFormfykh::browse() {
    find(true);
}

// NotFound and Failed stop here. Chosen shows the picked card. Any other kind keeps whatever card
// is already displayed and carries on with it; an empty card still stops.
void TFormfykh::find(bool everyCard) {
    const PagedQuery query = everyCard ? everyMember() : memberLookup(search_->text().trimmed());
    const TFormdcxhfy::Choice choice = TFormdcxhfy::pick(services_, query, this);
    if (choice.kind == TFormdcxhfy::Choice::NotFound || choice.kind == TFormdcxhfy::Choice::Failed) return;
    if (choice.kind == TFormdcxhfy::Choice::Chosen) showMember(choice.card);
    const QString fykh = cardShown();
    if (fykh.isEmpty()) return;

    const Outcome<Done> servable = checkCardServable(services_, fykh);
    if (!servable) {
        // A card that cannot be served is not left on screen.
        clearScreen();
        services_.prompt.info(servable.message(), servable.refusal().caption);
        return;
    }

    // Cleared first so that an earlier member's appointment never follows this card.
    services_.session.currentAppointment.clear();
    const Outcome<QList<Row>> appointments = openAppointments(services_.db, fykh);
    if (!appointments) {
        services_.prompt.error(appointments.message(), appointments.refusal().caption);
        return;
    }
    // Exactly one open appointment is taken without asking. Two or more open a picker; cancelling
    // it, or choosing no number, returns before the lists are reloaded.
    if (appointments->size() == 1) {
        services_.session.currentAppointment = appointments->first().value("djh").toString();
    } else if (appointments->size() > 1) {
        services_.prompt.info(tr("存在预约记录大于二条情况"));
        TFormdcyyxx picker(services_, appointments.value(), this);
        if (services_.dialogs.run(picker) != QDialog::Accepted || picker.chosenNumber().isEmpty()) return;
        services_.session.currentAppointment = picker.chosenNumber();
    }

    // Browsing keeps the search text; both show the lists and totals of the card now shown.
    reloadHistory();
    reloadExchanges();
    reloadTotals();
    events_->reload();
    // A lookup empties the search box for the next customer.
    if (!everyCard) search_->clear();
}

void TFormfykh::reloadHistory() {
    // The lines belong to a history row that is about to be replaced, so they go first.
    linesModel_->setRows({});
    if (const auto shown = historyModel_->setQuery(consumptionHistory(cardShown())); !shown)
        services_.prompt.error(shown.message(), shown.refusal().caption);
}

void TFormfykh::reloadExchanges() {
    const QString fykh = cardShown();
    if (fykh.isEmpty()) return;
    const Outcome<QList<Row>> rows = exchangeHistory(services_.db, fykh);
    // On a read error the exchange grid keeps its previous rows.
    if (!rows) {
        services_.prompt.error(rows.message(), rows.refusal().caption);
        return;
    }
    exchangeModel_->setRows(rows.value());
}

void TFormfykh::reloadTotals() {
    const Outcome<ConsumptionTotals> totals = consumptionTotals(services_.db, cardShown());
    // On a read error the panels keep their previous text.
    if (!totals) {
        services_.prompt.error(totals.message(), totals.refusal().caption);
        return;
    }
    totals_[1]->setText(optionalText(totals->amount));
    totals_[3]->setText(optionalText(totals->uses));
    totals_[5]->setText(optionalText(totals->points));
}

void TFormfykh::showLinesOf(int historyRow) {
    // Out-of-range rows are ignored. The clicked row's pzhm selects which voucher's lines fill the
    // right-hand grid.
    if (historyRow < 0 || historyRow >= historyModel_->rowCount()) return;
    const Outcome<QList<Row>> rows =
        consumptionLines(services_.db, historyModel_->rowAt(historyRow).value("pzhm").toString());
    if (!rows) {
        services_.prompt.error(rows.message(), rows.refusal().caption);
        return;
    }
    linesModel_->setRows(rows.value());
}

// Resets the search text, every member field, member_, the session appointment, the history (to
// noRows) and the lines. Reloading events at this point makes that page read an empty card.
void TFormfykh::clearScreen() {
    search_->clear();
    for (QLineEdit* field : fields_)
        field->clear();
    member_.reset();
    services_.session.currentAppointment.clear();
    historyModel_->setQuery(noRows());
    linesModel_->setRows({});
    events_->reload();
}

// Runs before the item window opens. A shown card is required; the password dialog opens only when
// memberNeedsPassword says so, and its acceptance is the result.
bool TFormfykh::prepareOperation() {
    if (!requireCard()) return false;
    // The list of an earlier, unfinished consumption must not be charged to this one.
    clearItemList(services_.db);
    const QString fykh = cardShown();
    const Outcome<bool> needed = memberNeedsPassword(services_.db, fykh);
    if (!needed) {
        services_.prompt.error(needed.message(), needed.refusal().caption);
        return false;
    }
    if (!needed.value()) return true;
    TFormxhmm prompt(services_, fykh, this);
    services_.dialogs.run(prompt);
    return prompt.passwordAccepted();
}

// The member passed on is built from the displayed field texts, not from member_. Level factors
// are looked up by the level text shown. A reversal opens TFormxzxhtk in place of TFormxzxh.
void TFormfykh::openItemWindow(bool reversal) {
    if (!prepareOperation()) return;
    const QString fykh = cardShown();
    const Outcome<LevelFactors> factors = levelFactors(services_.db, fields_["fydj"]->text());
    if (!factors) {
        services_.prompt.error(factors.message(), factors.refusal().caption);
        return;
    }
    ItemWindowMember member;
    member.member = {fykh,
                     fields_["fyxm"]->text(),
                     fields_["fydj"]->text(),
                     fields_["yhfs"]->text(),
                     fields_["cphm"]->text(),
                     fields_["ppxh"]->text(),
                     factors.value()};
    member.balance = fields_["kxhje"]->text();
    member.points = fields_["fyjf"]->text();
    std::unique_ptr<TFormxzxh> window;
    if (reversal)
        window = std::make_unique<TFormxzxhtk>(services_, member, this);
    else
        window = std::make_unique<TFormxzxh>(services_, member, this);
    // Whatever the dialog's result, the totals reload and the screen clears, so the next operation
    // needs a fresh lookup.
    services_.dialogs.run(*window);
    reloadTotals();
    clearScreen();
}

void TFormfykh::newConsumption() {
    openItemWindow(false);
}

void TFormfykh::reverseConsumption() {
    openItemWindow(true);
}

void TFormfykh::addMember() {
    // The issue window is reset before it is shown; this window does not display the new member
    // afterwards.
    TFormxzfyk issue(services_, this);
    issue.reset();
    services_.dialogs.run(issue);
}
