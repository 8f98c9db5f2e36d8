/*
 * Builds the count consumption window and its reversal twin on top of the count-use operations,
 * and hooks both into the counter window. openCountWindow runs the checks: uses left (consumption
 * only), clearing any leftover item list, and the member password when the card needs one. Only
 * then does it run the dialog. Inside the dialog, adding and removing edit only the pending list,
 * and each change is followed by reload, which shows each item's uses less those pending. confirm
 * records everything through confirmCountUse, while done discards the pending list whenever the
 * dialog closes without confirmed_ set.
 */
#include "consumption/count_use_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

#include "basicdata/employee_ops.h"
#include "consumption/consumption_window.h"
#include "consumption/counter_ops.h"
#include "core/grid.h"
#include "core/money.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "members/member_password_dialog.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"

// The public constructor always opens the consumption direction; the reversal window comes from
// TFormcsxhcz, which passes Reversal to the protected constructor.
TFormcsxh::TFormcsxh(Services& services, CountUseWindowMember member, QWidget* parent)
    : TFormcsxh(services, std::move(member), CountDirection::Use, parent) {}

TFormcsxh::TFormcsxh(Services& services, CountUseWindowMember member, CountDirection direction,
                     QWidget* parent)
    : QDialog(parent), services_(services), member_(std::move(member)), direction_(direction) {
    // build must run before reload, because reload writes into the models and grids that build
    // creates.
    build();
    reload();
    // An employee list that fails to load is reported but does not stop the window; the box is
    // editable, so a name can still be typed.
    const Outcome<QStringList> employees = employeeNames(services_.db);
    if (employees)
        employee_->addItems(employees.value());
    else
        services_.prompt.error(employees.message(), employees.refusal().caption);
    // Cleared after filling, so no employee is chosen until the operator picks or types one.
    employee_->setCurrentIndex(-1);
}

TFormcsxhcz::TFormcsxhcz(Services& services, CountUseWindowMember member, QWidget* parent)
    : TFormcsxh(services, std::move(member), CountDirection::Reversal, parent) {}

void TFormcsxh::build() {
    const bool use = direction_ == CountDirection::Use;
    setObjectName(use ? "TFormcsxh" : "TFormcsxhcz");
    setWindowTitle(use ? tr("次数消费") : tr("次数消费冲正"));
    setModal(true);
    resize(860, 560);

    auto* box =
        new QGroupBox(use ? tr("会员次数消费")
                          : tr("会员次数消费冲正(冲正主要用于改正消费错了的记录，因为消费记录不能删除,"
                               "便于财务查账)"),
                      this);
    auto* top = new QHBoxLayout;
    const QStringList captions{tr("会员卡号："), tr("会员姓名："), use ? tr("车牌号：") : tr("手机号：")};
    const QStringList values{member_.member.fykh, member_.member.fyxm, member_.member.cphm};
    for (int i = 0; i < captions.size(); ++i) {
        auto* edit = new QLineEdit(values[i], box);
        edit->setReadOnly(true);
        fields_ << edit;
        top->addWidget(new QLabel(captions[i], box));
        top->addWidget(edit);
    }

    itemsModel_ = new RowsModel({{"fwmc", tr("服务名称")}, {"kycs", tr("可用次数")}}, true, this);
    itemsGrid_ = new QTableView(box);
    itemsGrid_->setObjectName("items");
    configureGrid(itemsGrid_, itemsModel_);
    linesModel_ = new RowsModel(
        {{"spmc", tr("服务名称")}, {"xhcs", tr("消费次数")}, {"ygxm", use ? tr("员工姓名") : tr("服务员工")}},
        true, this);
    linesGrid_ = new QTableView(box);
    linesGrid_->setObjectName("lines");
    configureGrid(linesGrid_, linesModel_);

    // Each button's object name is its caption, which is how button() finds it later; auto-default
    // is off so pressing Enter in the dialog does not fire one of them.
    auto addButton = [this, box](const QString& caption) {
        auto* b = new QPushButton(caption, box);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        buttons_ << b;
        return b;
    };
    auto* middle = new QVBoxLayout;
    quantity_ = new QLineEdit(member_.quantity, box);
    employee_ = new QComboBox(box);
    employee_->setEditable(true);
    middle->addWidget(new QLabel(tr("消费次数："), box));
    middle->addWidget(quantity_);
    middle->addWidget(new QLabel(tr("服务员工："), box));
    middle->addWidget(employee_);
    connect(addButton(tr("添加》")), &QPushButton::clicked, this, &TFormcsxh::addSelected);
    connect(addButton(tr("《删除")), &QPushButton::clicked, this, &TFormcsxh::removeSelected);
    connect(addButton(tr("确定")), &QPushButton::clicked, this, &TFormcsxh::confirm);
    connect(addButton(tr("取消")), &QPushButton::clicked, this, &TFormcsxh::reject);
    // The preview button exists only for a consumption, so in the reversal window button() returns
    // nullptr for its caption.
    if (use) connect(addButton(tr("打印次数消费")), &QPushButton::clicked, this, &TFormcsxh::previewReceipt);
    for (QPushButton* b : buttons_)
        middle->addWidget(b);
    middle->addStretch();

    // The grids answer a double click as the buttons do.
    connect(itemsGrid_, &QTableView::doubleClicked, this, &TFormcsxh::addSelected);
    connect(linesGrid_, &QTableView::doubleClicked, this, &TFormcsxh::removeSelected);

    auto* grids = new QHBoxLayout;
    grids->addWidget(itemsGrid_, 3);
    grids->addLayout(middle, 1);
    grids->addWidget(linesGrid_, 4);

    remark_ = new QLineEdit(box);
    auto* remark = new QHBoxLayout;
    remark->addWidget(new QLabel(tr("备注说明："), box));
    remark->addWidget(remark_);

    auto* inner = new QVBoxLayout(box);
    inner->addLayout(top);
    inner->addLayout(grids);
    inner->addLayout(remark);
    inner->addWidget(new QLabel(tr("提示：无卡用户可用次数不参与计算，记录消费明细用！"), box));
    if (use) {
        inner->addWidget(
            new QLabel(tr("先点中左边列表一行记录，再点“添加”按钮，要删除添加的记录，则先选择右边的一"
                          "行记录，再点“删除”按钮！"),
                       box));
        inner->addWidget(new QLabel(tr("数据选择好后，点“确定”按钮！"), box));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
}

// Matches on the object name set from the caption when the button was made; returns nullptr when
// no button has that caption.
QPushButton* TFormcsxh::button(const QString& caption) const {
    for (QPushButton* b : buttons_)
        if (b->objectName() == caption) return b;
    return nullptr;
}

void TFormcsxh::reload() {
    // The selection is remembered by service name rather than row because setRows replaces every
    // row; the loop at the end puts the cursor back on the same service when it is still listed.
    const QString selected = itemsModel_->value(itemsGrid_->currentIndex().row(), "fwmc").toString();
    const Outcome<QList<Row>> items = countItemsOf(services_.db, member_.member.fykh);
    const Outcome<QList<Row>> lines = pendingCountUses(services_.db);
    // Either read failing stops the refresh, and the grids keep the rows they had.
    if (!items || !lines) {
        const auto& failed = !items ? items : lines;
        services_.prompt.error(failed.message(), failed.refusal().caption);
        return;
    }
    // The items show the uses that would be left once the pending list is confirmed; the
    // walk-in card's uses are never counted.
    QList<Row> shown = items.value();
    if (member_.member.fykh != QLatin1String(kWalkInCard)) {
        for (Row& item : shown) {
            // Pending lines are matched to the item by service name. Example: an item with 5 uses
            // and a pending line of 2 for its service shows 3.
            double pending = 0;
            for (const Row& line : lines.value())
                if (line.value("spmc").toString() == item.value("fwmc").toString())
                    pending += line.value("xhcs").toDouble();
            item["kycs"] = item.value("kycs").toDouble() - pending;
        }
    }
    itemsModel_->setRows(shown);
    linesModel_->setRows(lines.value());
    // Restores the selection on the first data column, past the row-number column.
    for (int row = 0; row < shown.size(); ++row)
        if (shown[row].value("fwmc").toString() == selected)
            itemsGrid_->setCurrentIndex(itemsModel_->index(row, itemsModel_->firstDataColumn()));
}

void TFormcsxh::addSelected() {
    // Nothing happens without items or with an empty count; whether the count is a valid number is
    // left to addCountUse.
    if (itemsModel_->rowCount() == 0 || quantity_->text().trimmed().isEmpty()) return;
    const int row = itemsGrid_->currentIndex().row();
    if (row < 0) return;
    const QString service = itemsModel_->value(row, "fwmc").toString();
    const Outcome<Done> added = addCountUse(services_, member_.member, service, quantity_->text(),
                                            employee_->currentText().trimmed(), direction_);
    if (!added) {
        services_.prompt.info(added.message(), added.refusal().caption);
        // When the refusal names the count field, focus returns to it so the operator can correct
        // the number.
        if (added.field() == QLatin1String("count")) quantity_->setFocus();
        return;
    }
    // Only a successful add reloads; a refused one leaves the grids untouched.
    reload();
}

void TFormcsxh::removeSelected() {
    if (linesModel_->rowCount() == 0) return;
    const int row = linesGrid_->currentIndex().row();
    if (row < 0) return;
    const QString service = linesModel_->value(row, "spmc").toString();
    // removeCountUse works by service name, which is enough because the pending list keeps one
    // line per service.
    if (!services_.prompt.ask(tr("您确定要删除服务名称为：") + service + tr("记录吗？"), tr("询问"))) return;
    const Outcome<Done> removed = removeCountUse(services_.db, service);
    if (!removed) services_.prompt.error(removed.message(), removed.refusal().caption);
    // Reloads even after a failed removal, so the grids show what the list really holds.
    reload();
}

void TFormcsxh::confirm() {
    // With nothing pending, OK just closes; marking it confirmed makes done skip the discard.
    if (linesModel_->rowCount() == 0) {
        confirmed_ = true;
        accept();
        return;
    }
    const bool use = direction_ == CountDirection::Use;
    // The print question is asked before anything is written, and only for a consumption; the
    // answer is acted on only after the commit succeeds.
    const bool print = use && services_.prompt.ask(tr("您是否需要打印次报表"), tr("询问"));
    const Outcome<CountUseResult> done = confirmCountUse(services_, member_.member, remark_->text(),
                                                         services_.session.currentAppointment, direction_);
    if (!done) {
        services_.prompt.error(done.message(), done.refusal().caption);
        // The window stays open and reloads, so the operator sees the uses now left and can
        // shorten the list before trying again.
        reload();
        return;
    }
    // Set as soon as the commit succeeds, before printing, so done never treats a recorded
    // consumption as abandoned.
    confirmed_ = true;
    // Printed after the commit, from what was recorded.
    if (print && !done->pzhm.isEmpty()) {
        // pzhm is empty when nothing was pending at commit time, and then there is no summary to
        // print from; the uses-left text is the one the counter window showed.
        const Outcome<ReportDocument> receipt = countUseReceipt(services_, done->pzhm, member_.remaining);
        if (receipt)
            services_.receipts.print(receipt.value());
        else
            services_.prompt.error(receipt.message(), receipt.refusal().caption);
    }
    accept();
}

void TFormcsxh::previewReceipt() {
    const Outcome<ReportDocument> receipt =
        pendingCountUseReceipt(services_, member_.member, member_.remaining);
    if (receipt) services_.receipts.preview(receipt.value());
}

// Every way out (OK, cancel, Escape, the close box) ends in done, which is why the discard lives
// here rather than on the cancel button.
void TFormcsxh::done(int result) {
    // Leaving without confirming drops the pending list; the member's uses never moved.
    if (!confirmed_) {
        const Outcome<Done> dropped = discardCountUses(services_.db);
        if (!dropped) services_.prompt.error(dropped.message(), dropped.refusal().caption);
    }
    QDialog::done(result);
}

namespace {

// Runs one count operation from the counter window: the checks, then the dialog, then clearing the
// counter screen.
void openCountWindow(TFormfykh& counter, Services& services, CountDirection direction) {
    const QString fykh = counter.cardShown();
    const bool walkIn = fykh == QLatin1String(kWalkInCard);
    // Only a consumption needs uses left, since a reversal gives uses back. Example: a card whose
    // items sum to 0 uses is turned away before any window opens.
    if (direction == CountDirection::Use && !walkIn) {
        const Outcome<double> left = remainingUses(services.db, fykh);
        if (!left) {
            services.prompt.error(left.message(), left.refusal().caption);
            return;
        }
        if (left.value() <= 0) {
            services.prompt.info(QObject::tr("没有可用次了！"));
            return;
        }
    }
    // The list of an earlier, unfinished operation must not be recorded with this one.
    const Outcome<Done> cleared = clearItemList(services.db);
    if (!cleared) {
        services.prompt.error(cleared.message(), cleared.refusal().caption);
        return;
    }
    const Outcome<bool> needed = memberNeedsPassword(services.db, fykh);
    if (!needed) {
        services.prompt.error(needed.message(), needed.refusal().caption);
        return;
    }
    if (needed.value()) {
        TFormxhmm prompt(services, fykh, &counter);
        services.dialogs.run(prompt);
        // A refused password returns before clearScreen, so the counter screen keeps the member
        // shown.
        if (!prompt.passwordAccepted()) return;
    }
    // Reads the counter window's member fields by column name; a field the window lacks gives an
    // empty string.
    auto text = [&counter](const char* column) {
        QLineEdit* f = counter.memberField(QString::fromLatin1(column));
        return f ? f->text() : QString();
    };
    CountUseWindowMember member;
    member.member = {fykh, text("fyxm"), text("fydj"), text("yhfs"), text("cphm"), text("ppxh")};
    // The text of the counter's ycs field, later printed as the uses left on the receipt.
    member.remaining = text("ycs");
    // Held through the base class so either direction runs through the same call; the window is
    // destroyed when the function returns.
    std::unique_ptr<TFormcsxh> window;
    if (direction == CountDirection::Use)
        window = std::make_unique<TFormcsxh>(services, member, &counter);
    else
        window = std::make_unique<TFormcsxhcz>(services, member, &counter);
    services.dialogs.run(*window);
    // The counter is cleared after every run, confirmed or not, so the next card starts from an
    // empty screen.
    counter.clearScreen();
}

} // namespace

// The lambdas keep a reference to services, which must therefore outlive the counter window.
void installCountUse(TFormfykh& counter, Services& services) {
    counter.setOperation(QStringLiteral("计次消费"),
                         [&services](TFormfykh& c) { openCountWindow(c, services, CountDirection::Use); });
    counter.setOperation(QStringLiteral("次数消费冲正"), [&services](TFormfykh& c) {
        openCountWindow(c, services, CountDirection::Reversal);
    });
}
