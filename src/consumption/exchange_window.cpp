/*
 * The TFormdhsp window lets the member shown at the counter pick exchange goods into the pending
 * list, then save or cancel, while every database change goes through the exchange operations. The
 * left grid lists the goods matching the search and the right grid lists the pending picks, with
 * the points left shown below it. Each pick or drop is followed by showGoods or showPending, which
 * reread the database so the grids and the label show what the tables now hold. The counter hooks
 * at the end empty the pending list before the window opens and again after it closes, then reload
 * the counter's exchange records.
 */
#include "consumption/exchange_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "consumption/consumption_window.h"
#include "core/grid.h"
#include "core/money.h"
#include "core/rows_model.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

namespace {

// Widths start at the model's first data column, so the "序号" row-number column keeps its own
// width. For example, {70, 110, 64, 64} sizes four columns beginning at firstDataColumn().
void setColumnWidths(QTableView* grid, RowsModel* model, std::initializer_list<int> widths) {
    int column = model->firstDataColumn();
    for (const int width : widths)
        grid->setColumnWidth(column++, width);
}

} // namespace

TFormdhsp::TFormdhsp(Services& services, ExchangeMember member, QWidget* parent)
    : QDialog(parent), services_(services), member_(std::move(member)) {
    setObjectName("TFormdhsp");
    setWindowTitle(tr("商品兑换"));
    setModal(true);
    resize(900, 440);

    // Each button's object name is its caption, which is how button() finds it again. Turning
    // autoDefault off keeps a focused button from becoming the default that Enter presses.
    auto addButton = [this](const char* caption) {
        auto* b = new QPushButton(tr(caption), this);
        b->setObjectName(QString::fromUtf8(caption));
        b->setAutoDefault(false);
        return b;
    };

    auto* goodsGroup = new QGroupBox(tr("兑换商品列表"), this);
    search_ = new QLineEdit(goodsGroup);
    search_->setObjectName("search");
    goodsGrid_ = new QTableView(goodsGroup);
    goodsModel_ = new RowsModel(exchangeGoodsColumns(), true, this);
    configureGrid(goodsGrid_, goodsModel_);
    setColumnWidths(goodsGrid_, goodsModel_, {70, 110, 64, 64});
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(tr("输入商品名称或助记符可编码："), goodsGroup));
    searchRow->addWidget(search_, 1);
    auto* goodsLayout = new QVBoxLayout(goodsGroup);
    goodsLayout->addLayout(searchRow);
    goodsLayout->addWidget(goodsGrid_, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addButton("选择》"));
    middle->addWidget(addButton("《删除"));
    middle->addStretch();

    auto* pendingGroup = new QGroupBox(tr("已选择商品"), this);
    pendingGrid_ = new QTableView(pendingGroup);
    pendingModel_ = new RowsModel(pendingExchangeColumns(), true, this);
    configureGrid(pendingGrid_, pendingModel_);
    setColumnWidths(pendingGrid_, pendingModel_, {70, 110, 60, 60});
    remaining_ = new QLabel(pendingGroup);
    remaining_->setObjectName("remaining");
    auto* pendingLayout = new QVBoxLayout(pendingGroup);
    pendingLayout->addWidget(
        new QLabel(tr("会员卡号：") + member_.fykh + "    " + tr("会员姓名：") + member_.fyxm, pendingGroup));
    pendingLayout->addWidget(pendingGrid_, 1);
    pendingLayout->addWidget(remaining_);

    auto* lists = new QHBoxLayout;
    lists->addWidget(goodsGroup, 1);
    lists->addLayout(middle);
    lists->addWidget(pendingGroup, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton("保存"));
    buttons->addWidget(addButton("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // Each edit reruns the search with the text trimmed, so the goods list follows the typing.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { showGoods(text.trimmed()); });
    connect(button("选择》"), &QPushButton::clicked, this, &TFormdhsp::pick);
    connect(button("《删除"), &QPushButton::clicked, this, &TFormdhsp::drop);
    connect(button("保存"), &QPushButton::clicked, this, &TFormdhsp::save);
    connect(button("取消"), &QPushButton::clicked, this, &TFormdhsp::reject);

    // The pending list starts as it is in the database, and addExchange empties it before opening
    // this window.
    showGoods({});
    showPending();
}

// Finds the button by its caption; an unknown caption gives a null pointer.
QPushButton* TFormdhsp::button(const QString& caption) const {
    return findChild<QPushButton*>(caption);
}

void TFormdhsp::setGoodsRow(int row) {
    goodsGrid_->selectRow(row);
}

// Shows the refusal as information and always returns false.
bool TFormdhsp::report(const Refusal& refusal) {
    services_.prompt.info(refusal.message, refusal.caption);
    return false;
}

// When the read fails, an error is shown and both grids keep their previous rows. Otherwise the
// first row is selected, or the row whose iid equals keepIid if there is one. For example, keepIid
// 7 found at row 3 selects row 3. With keepIid -1 the loop does not run.
void TFormdhsp::showGoods(const QString& search, int keepIid) {
    const Outcome<QList<Row>> rows = exchangeGoodsFound(services_.db, search);
    if (!rows) {
        services_.prompt.error(rows.message(), rows.refusal().caption);
        return;
    }
    goodsModel_->setRows(rows.value());
    int current = goodsModel_->rowCount() > 0 ? 0 : -1;
    for (int r = 0; keepIid >= 0 && r < goodsModel_->rowCount(); ++r)
        if (goodsModel_->value(r, "iid").toInt() == keepIid) current = r;
    if (current >= 0) goodsGrid_->selectRow(current);
}

void TFormdhsp::showPending() {
    const Outcome<QList<Row>> rows = pendingExchanges(services_.db);
    if (!rows) {
        services_.prompt.error(rows.message(), rows.refusal().caption);
        return;
    }
    pendingModel_->setRows(rows.value());
    // Pending rows come in first-pick order, so the last row selected is the goods first picked
    // most recently. Picking older goods again does not move that goods' row.
    if (pendingModel_->rowCount() > 0) pendingGrid_->selectRow(pendingModel_->rowCount() - 1);
    const Outcome<double> left = remainingPoints(services_.db, member_.fykh);
    // If the points cannot be read, the label shows its caption with no number.
    remaining_->setText(tr("剩余积分：") + (left ? shortestText(left.value()) : QString()));
}

void TFormdhsp::pick() {
    // Nothing selected gives row -1, and the pick is ignored.
    const int row = goodsGrid_->currentIndex().row();
    if (row < 0 || row >= goodsModel_->rowCount()) return;
    const int iid = goodsModel_->value(row, "iid").toInt();
    const Outcome<Done> picked = pickExchangeGoods(services_, member_, iid);
    if (!picked) {
        report(picked.refusal());
        return;
    }
    // The search is dropped so the whole list shows again, on the goods just picked.
    {
        // The blocker stops textChanged from running a plain showGoods. That call would select the
        // first row instead of the goods just picked.
        const QSignalBlocker quiet(search_);
        search_->clear();
    }
    showGoods({}, iid);
    showPending();
}

void TFormdhsp::drop() {
    const int row = pendingGrid_->currentIndex().row();
    if (row < 0 || row >= pendingModel_->rowCount()) return;
    // The pending list is reread even when the drop is refused, so the grid matches the table.
    const Outcome<Done> dropped = dropPendingExchange(services_.db, pendingModel_->value(row, "iid").toInt());
    if (!dropped) report(dropped.refusal());
    showPending();
}

void TFormdhsp::save() {
    // With nothing picked, "保存" does nothing and the window stays open.
    if (pendingModel_->rowCount() == 0) return;
    const Outcome<int> saved = saveExchanges(services_, member_);
    if (!saved) {
        report(saved.refusal());
        // After a refusal the window stays open, and the pending grid and points are read again
        // from the database.
        showPending();
        return;
    }
    accept();
}

void TFormdhsp::reject() {
    // Nothing has moved yet: leaving only forgets the picks.
    const Outcome<Done> cleared = clearPendingExchanges(services_.db);
    if (!cleared) services_.prompt.error(cleared.message(), cleared.refusal().caption);
    QDialog::reject();
}

namespace {

// Clearing first means picks left in the pending table cannot enter this member's exchange.
void addExchange(TFormfykh& counter) {
    Services& services = counter.services();
    const Outcome<Done> cleared = clearPendingExchanges(services.db);
    if (!cleared) {
        services.prompt.error(cleared.message(), cleared.refusal().caption);
        return;
    }
    // The member is the card the counter shows and the name in its fyxm field.
    TFormdhsp window(services, {counter.cardShown(), counter.memberField("fyxm")->text()}, &counter);
    services.dialogs.run(window);
    // A window closed by the test harness or by the system has not run its own cancel.
    clearPendingExchanges(services.db);
    // The counter reloads and clears its screen whether the exchange was saved or not.
    counter.reloadExchanges();
    counter.clearScreen();
}

void undoChosenExchange(TFormfykh& counter) {
    Services& services = counter.services();
    // The chosen row of the counter's exchange grid is required; with no valid row nothing
    // happens.
    const int row = counter.exchangeGrid()->currentIndex().row();
    if (row < 0 || row >= counter.exchangeModel()->rowCount()) return;
    const Row record = counter.exchangeModel()->rowAt(row);
    if (!services.prompt.ask(QObject::tr("您确定要删除兑换商品名称为：") + record.value("spmc").toString() +
                             QObject::tr("的记录吗？")))
        return;
    const Outcome<Done> undone = undoExchange(services, record.value("iid").toInt());
    if (!undone) {
        services.prompt.info(undone.message(), undone.refusal().caption);
    } else if (const Outcome<double> points = remainingPoints(services.db, counter.cardShown())) {
        counter.memberField("fyjf")->setText(shortestText(points.value()));
    }
    counter.reloadExchanges();
    counter.searchEdit()->setFocus();
}

} // namespace

// Binds the two counter captions to the handlers above.
void installPointsExchange(TFormfykh& counter) {
    counter.setOperation(QStringLiteral("新增商品"), addExchange);
    counter.setOperation(QStringLiteral("删除商品"), undoChosenExchange);
}
