/*
 * Shows the lines of one money consumption, or of its reversal, and lets the operator add, change
 * and delete them before handing the total to a charge window. Every edit goes through the item
 * operations on the database's item list and ends in reload, which refills the grid from that list
 * and then calls showTotal to rewrite both the total label and the read-only amount field from the
 * database sum. selectedIid_ carries the line picked by a grid click into changeLine, and deleting
 * a line resets it to -1. checkout names the serving employee on every line, opens the charge
 * window with the amount field's text, and then closes this dialog with accept or reject depending
 * on whether that window settled.
 */
#include "consumption/item_window.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

#include "basicdata/employee_ops.h"
#include "consumption/checkout_window.h"
#include "consumption/goods_picker.h"
#include "core/grid.h"
#include "core/key_filter.h"
#include "core/money.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

namespace {

// Read-only edit for values the operator sees but does not type; the constructor keeps the two
// discount fields built with it so the service one can be overwritten later.
QLineEdit* shownField(const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    return edit;
}

// An absent factor shows as an empty field.
QString factorText(const std::optional<double>& f) {
    return f ? shortestText(*f) : QString();
}

} // namespace

// The public constructor always builds a sale window; only the reversal subclass reaches the
// protected constructor with LineKind::Reversal.
TFormxzxh::TFormxzxh(Services& services, ItemWindowMember member, QWidget* parent)
    : TFormxzxh(services, std::move(member), LineKind::Sale, parent) {}

TFormxzxh::TFormxzxh(Services& services, ItemWindowMember member, LineKind kind, QWidget* parent)
    : QDialog(parent), services_(services), member_(std::move(member)), kind_(kind) {
    // The kind sets the object name, the title and the captions here, and later decides which
    // picker and charge window open; the line operations also receive it.
    const bool reversal = kind == LineKind::Reversal;
    setObjectName(reversal ? "TFormxzxhtk" : "TFormxzxh");
    setWindowTitle(reversal ? tr("消费冲正信息") : tr("消费信息"));
    setModal(true);
    resize(820, 620);
    const ItemMember& m = member_.member;

    memberGroup_ = new QGroupBox(
        reversal ? tr("会员卡信息(冲正主要用于改正消费错了的记录，因为消费记录不能删除,便于财务查账)")
                 : tr("会员卡信息"),
        this);
    auto* memberGrid = new QGridLayout(memberGroup_);
    serviceDiscount_ = shownField(factorText(m.factors.service), memberGroup_);
    productDiscount_ = shownField(factorText(m.factors.product), memberGroup_);
    const QList<std::pair<QString, QLineEdit*>> shown{
        {tr("会员卡号："), shownField(m.fykh, memberGroup_)},
        {tr("会员姓名："), shownField(m.fyxm, memberGroup_)},
        {tr("会员等级："), shownField(m.fydj, memberGroup_)},
        {tr("会员积分："), shownField(member_.points, memberGroup_)},
        {tr("卡内余额："), shownField(member_.balance, memberGroup_)},
        {tr("产品折扣："), productDiscount_},
        {tr("服务折扣："), serviceDiscount_}};
    // Four label/field pairs per grid row, each pair taking two columns. For example, pair 5
    // (产品折扣) lands on row 5/4 = 1, with its label in column (5%4)*2 = 2 and its field in column 3.
    // The seven pairs fill row 0 and three pairs of row 1.
    for (int i = 0; i < shown.size(); ++i) {
        memberGrid->addWidget(new QLabel(shown[i].first, memberGroup_), i / 4, (i % 4) * 2);
        memberGrid->addWidget(shown[i].second, i / 4, (i % 4) * 2 + 1);
    }

    auto* entryGroup = new QGroupBox(tr("添加详细消费项目"), this);
    search_ = new QLineEdit(entryGroup);
    search_->setObjectName("search");
    // A button's caption is also its object name and its key in buttons_, which button() and the
    // connect calls below look up. autoDefault is off so that Return pressed in the search field
    // does not also press a dialog button.
    auto addButton = [this](const QString& caption, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        buttons_.insert(caption, b);
        return b;
    };
    auto* searchRow = new QHBoxLayout;
    auto* searchCaption = new QVBoxLayout;
    searchCaption->addWidget(new QLabel(tr("请输入商品拼音助记符或名称或编码"), entryGroup));
    searchCaption->addWidget(search_);
    searchRow->addLayout(searchCaption, 1);
    searchRow->addWidget(addButton(tr("查询"), entryGroup), 0, Qt::AlignBottom);
    searchRow->addWidget(addButton(tr("删除"), entryGroup), 0, Qt::AlignBottom);

    grid_ = new QTableView(entryGroup);
    model_ = new RowsModel(itemLineColumns(), true, this);
    configureGrid(grid_, model_);
    // Names get room; the numbers are short.
    for (int c = model_->firstDataColumn(); c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c, 84);
    grid_->setColumnWidth(model_->firstDataColumn() + 1, 180);

    // Quantity starts at 1. search puts 1 back when the field has been emptied, and changeLine
    // resets it to 1 after a successful change.
    quantity_ = new QLineEdit(QStringLiteral("1"), entryGroup);
    quantity_->setObjectName("quantity");
    price_ = new QLineEdit(entryGroup);
    price_->setObjectName("price");
    installKeyFilter(quantity_, KeyFilter::Decimal);
    installKeyFilter(price_, KeyFilter::Decimal);
    totalLabel_ = new QLabel(QStringLiteral("0"), entryGroup);
    totalLabel_->setObjectName("total");
    auto* changeRow = new QHBoxLayout;
    changeRow->addWidget(new QLabel(tr("修改消费数量"), entryGroup));
    changeRow->addWidget(quantity_);
    changeRow->addWidget(new QLabel(tr("修改消费单价"), entryGroup));
    changeRow->addWidget(price_);
    changeRow->addWidget(addButton(tr("修改"), entryGroup));
    changeRow->addStretch();
    changeRow->addWidget(new QLabel(reversal ? tr("冲正金额：") : tr("金额合计："), entryGroup));
    changeRow->addWidget(totalLabel_);
    auto* entryLayout = new QVBoxLayout(entryGroup);
    entryLayout->addLayout(searchRow);
    entryLayout->addWidget(grid_, 1);
    entryLayout->addLayout(changeRow);

    auto* bottom = new QGroupBox(this);
    // This read-only text is exactly what checkout hands to the charge window as the amount.
    amount_ = shownField(QStringLiteral("0"), bottom);
    amount_->setObjectName("amount");
    amount_->setMaximumWidth(120);
    remark_ = new QLineEdit(bottom);
    remark_->setObjectName("remark");
    employee_ = new QComboBox(bottom);
    employee_->setObjectName("employee");
    // Editable, so a name missing from the employee list can still be typed; checkout reads
    // currentText.
    employee_->setEditable(true);
    employee_->setMaxVisibleItems(30);
    employee_->setMinimumWidth(120);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addWidget(new QLabel(tr("消费金额："), bottom));
    bottomLayout->addWidget(amount_);
    bottomLayout->addWidget(new QLabel(tr("元"), bottom));
    bottomLayout->addWidget(new QLabel(reversal ? tr("冲正备注：") : tr("消费备注："), bottom));
    bottomLayout->addWidget(remark_, 1);
    bottomLayout->addWidget(new QLabel(tr("服务员工"), bottom));
    bottomLayout->addWidget(employee_);
    bottomLayout->addWidget(addButton(tr("收费确定"), bottom));
    bottomLayout->addWidget(addButton(tr("返回"), bottom));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memberGroup_);
    layout->addWidget(entryGroup, 1);
    layout->addWidget(bottom);

    connect(search_, &QLineEdit::returnPressed, this, &TFormxzxh::search);
    connect(buttons_[tr("查询")], &QPushButton::clicked, this, &TFormxzxh::search);
    connect(buttons_[tr("删除")], &QPushButton::clicked, this, &TFormxzxh::deleteLine);
    connect(buttons_[tr("修改")], &QPushButton::clicked, this, &TFormxzxh::changeLine);
    connect(buttons_[tr("收费确定")], &QPushButton::clicked, this, &TFormxzxh::checkout);
    connect(buttons_[tr("返回")], &QPushButton::clicked, this, &QDialog::reject);
    // Only a click calls selectLine; moving the current row any other way leaves selectedIid_ and
    // the two edits unchanged.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) { selectLine(index.row()); });

    // A level without a service factor prices services in full, and says so.
    if (!m.factors.service) serviceDiscount_->setText(QStringLiteral("1"));
    // If the employee list fails to load, the error is shown and the window still opens with an
    // empty list.
    const Outcome<QStringList> employees = employeeNames(services_.db);
    if (employees)
        employee_->addItems(employees.value());
    else
        services_.prompt.error(employees.message(), employees.refusal().caption);
    // No employee is preselected, so checkout asks for confirmation unless the operator picks or
    // types one.
    employee_->setCurrentIndex(-1);
    employee_->setEditText(QString());
    // The grid and the totals start from whatever the item list already holds.
    reload();
}

TFormxzxhtk::TFormxzxhtk(Services& services, ItemWindowMember member, QWidget* parent)
    : TFormxzxh(services, std::move(member), LineKind::Reversal, parent) {}

QPushButton* TFormxzxh::button(const QString& caption) const {
    return buttons_.value(caption);
}

// Each time the dialog is shown, the search text is cleared and focused, after the base class has
// handled the event.
void TFormxzxh::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    search_->clear();
    search_->setFocus();
}

// Returns -1 only for an empty grid. With no current index the first line counts, so changeLine
// and deleteLine then act on row 0.
int TFormxzxh::currentRow() const {
    if (model_->rowCount() == 0) return -1;
    const int row = grid_->currentIndex().row();
    return row >= 0 ? row : 0;
}

// On a failed read the grid keeps its old rows and the totals are not recalculated.
void TFormxzxh::reload() {
    const auto lines = itemLines(services_.db);
    if (!lines) {
        services_.prompt.error(lines.message(), lines.refusal().caption);
        return;
    }
    model_->setRows(lines.value());
    showTotal();
}

// The label and the amount field both show the same database sum, which itemTotal has already
// rounded to the cent.
void TFormxzxh::showTotal() {
    const auto total = itemTotal(services_.db);
    if (!total) {
        services_.prompt.error(total.message(), total.refusal().caption);
        return;
    }
    totalLabel_->setText(shortestText(total.value()));
    amount_->setText(shortestText(total.value()));
}

void TFormxzxh::search() {
    const QString text = search_->text().trimmed();
    const auto found = searchGoods(services_.db, text);
    if (!found) {
        services_.prompt.error(found.message(), found.refusal().caption);
        return;
    }
    if (found->isEmpty()) {
        services_.prompt.info(tr("没有查询到您需要的数据！"));
        return;
    }
    // Several matches open a picker over them, chosen by kind_; whatever the picker did, the grid
    // reloads after it closes.
    if (found->size() > 1) {
        std::unique_ptr<TFormdcxhspr> picker;
        if (kind_ == LineKind::Reversal)
            picker = std::make_unique<TFormdcxhsp>(services_, member_.member, found.value(), this);
        else
            picker = std::make_unique<TFormdcxhspr>(services_, member_.member, found.value(), this);
        services_.dialogs.run(*picker);
    } else {
        // A single match is added directly with the typed quantity, an emptied field counting as
        // 1.
        if (quantity_->text().trimmed().isEmpty()) quantity_->setText(QStringLiteral("1"));
        const Outcome<Done> added =
            addLine(services_, member_.member, found->first(), quantity_->text(), kind_);
        if (!added) {
            services_.prompt.error(added.message(), added.refusal().caption);
            // field() names the input a refusal concerns; here only a quantity refusal moves the
            // focus.
            if (added.field() == "quantity") quantity_->setFocus();
            return;
        }
    }
    reload();
    search_->clear();
    search_->setFocus();
}

// Rows out of range are ignored. Otherwise the line's iid is recorded and its sl and dj fill the
// two edits, so 修改 starts from the line's current values.
void TFormxzxh::selectLine(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->selectRow(row);
    const Row line = model_->rowAt(row);
    selectedIid_ = line.value("iid").toLongLong();
    quantity_->setText(shortestText(line.value("sl").toDouble()));
    price_->setText(shortestText(line.value("dj").toDouble()));
}

void TFormxzxh::changeLine() {
    if (model_->rowCount() == 0) return;
    // An empty price is refused here, before the operation is called; every other check on the
    // typed values is left to the item operation.
    if (price_->text().trimmed().isEmpty()) {
        services_.prompt.info(tr("修改消费单价不能为空"));
        price_->setFocus();
        return;
    }
    const int row = currentRow();
    // A clicked line wins. Without a click, the line at currentRow is used, which is row 0 when
    // nothing is current.
    const qlonglong iid = selectedIid_ >= 0 ? selectedIid_ : model_->rowAt(row).value("iid").toLongLong();
    const Outcome<Done> changed =
        ::changeLine(services_, member_.member, LineChange{iid, quantity_->text(), price_->text()}, kind_);
    if (!changed) {
        services_.prompt.error(changed.message(), changed.refusal().caption);
        (changed.field() == "quantity" ? quantity_ : price_)->setFocus();
        return;
    }
    quantity_->setText(QStringLiteral("1"));
    reload();
    // After the reload the changed line is found again by its iid and made current, so the next
    // change or delete targets it.
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->rowAt(r).value("iid").toLongLong() == iid) {
            grid_->setCurrentIndex(model_->index(r, model_->firstDataColumn()));
            grid_->selectRow(r);
            break;
        }
    }
}

void TFormxzxh::deleteLine() {
    // Deletes the current row, not selectedIid_. Even after a failed delete the selection is
    // cleared and the grid reloads.
    const int row = currentRow();
    if (row < 0) return;
    const Outcome<Done> deleted = ::deleteLine(services_.db, model_->rowAt(row).value("iid").toLongLong());
    if (!deleted) services_.prompt.error(deleted.message(), deleted.refusal().caption);
    selectedIid_ = -1;
    reload();
}

void TFormxzxh::checkout() {
    const QString employee = employee_->currentText().trimmed();
    // An empty employee needs a yes; a no leaves the window open with nothing written. Otherwise
    // the name, even an empty one, is written on every line before the charge window runs.
    if (employee.isEmpty() && !services_.prompt.ask(tr("服务员工为空，您确定要保存吗？"))) return;
    const Outcome<Done> named = setServingEmployee(services_.db, employee);
    if (!named) {
        services_.prompt.error(named.message(), named.refusal().caption);
        return;
    }
    // Recomputed so that amount_ holds the database's current sum rather than an older value.
    showTotal();
    const ItemMember& m = member_.member;
    SettlementRequest request;
    // Only the member, the remark and the amount are filled in here; the payment is left as
    // constructed.
    request.member = {m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh};
    request.remark = remark_->text();
    // An empty amount field is sent as "0".
    const QString total =
        amount_->text().trimmed().isEmpty() ? QStringLiteral("0") : amount_->text().trimmed();
    std::unique_ptr<TFormjffsxh> charge;
    if (kind_ == LineKind::Reversal)
        charge = std::make_unique<TFormjffsxhtk>(services_, request, total, this);
    else
        charge = std::make_unique<TFormjffsxh>(services_, request, total, this);
    services_.dialogs.run(*charge);
    // Whatever the checkout ended with, the consumption on screen is over.
    if (charge->settled())
        accept();
    else
        reject();
}
