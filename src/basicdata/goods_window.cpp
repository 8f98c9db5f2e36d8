/*
 * Builds the goods settings window from four GridPanels, each with a loader lambda that reads
 * through services_.db on every reload. Button lambdas either open a dialog, whose onSaved reloads
 * the panel concerned, or ask and delete, then reload. The goods loader reads query_, so the
 * category filter, the search box and "刷新全部" rewrite query_ and then reload the goods panel. After
 * a goods dialog closes, the edited row is reselected by its iid.
 */
#include "basicdata/goods_window.h"

#include "basicdata/category_dialog.h"
#include "basicdata/employee_ops.h"
#include "basicdata/exchange_dialog.h"
#include "basicdata/exchange_ops.h"
#include "basicdata/goods_dialog.h"
#include "basicdata/reminder_dialogs.h"
#include "basicdata/reminder_goods_dialog.h"
#include "basicdata/reminder_interval_ops.h"
#include "basicdata/stock_dialog.h"
#include "core/money.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormspsz::TFormspsz(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormspsz", tr("商品信息设置"), parent) {
    // The loader runs on each reload, so the list always reflects the table at that moment.
    categories_ = new GridPanel(
        services_.prompt, tr("商品类别设置"), {{"lbmc", tr("类别名称")}},
        [this] { return categoryRows(services_.db); }, this);
    categories_->addButton(tr("添加"), [this] { addCategory(); });
    categories_->addButton(tr("删除"), [this] { deleteCategory(); });

    QWidget* goodsGroup = buildGoodsGroup();

    exchange_ = new GridPanel(
        services_.prompt, tr("兑换商品设置"),
        {{"spbh", tr("商品编码")},
         {"spmc", tr("商品名称")},
         {"kcsl", tr("库存数量")},
         {"dhjf", tr("兑换积分")},
         {"pyzjh", tr("拼音助记符")}},
        [this] { return exchangeGoodsRows(services_.db); }, this);
    exchange_->addButton(tr("添加"), [this] { addExchangeGoods(); });
    exchange_->addButton(tr("修改"), [this] { changeExchangeGoods(); });
    exchange_->addButton(tr("删除"), [this] { deleteExchangeGoods(); });

    reminders_ = new GridPanel(
        services_.prompt, tr("商品消费后提醒天数设置"), {{"spmc", tr("商品名称")}, {"tsjg", tr("间隔天数")}},
        [this] { return reminderRows(services_.db); }, this);
    reminders_->addButton(tr("添加"), [this] { addReminders(); });
    reminders_->addButton(tr("删除"), [this] { deleteReminder(); });
    reminders_->addButton(tr("修改天数"), [this] { changeReminder(); });

    auto* back = new QPushButton(tr("返回"), this);
    connect(back, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    auto* top = new QHBoxLayout;
    top->addWidget(categories_, 1);
    top->addWidget(goodsGroup, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(exchange_, 3);
    bottom->addWidget(reminders_, 2);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(bottom, 2);
    layout->addLayout(closing);

    // The first load happens after layout, with query_ still in All mode, so goods appear in list
    // order.
    categories_->reload();
    goods_->reload();
    reminders_->reload();
    exchange_->reload();
}

QWidget* TFormspsz::buildGoodsGroup() {
    auto* group = new QGroupBox(tr("商品名称设置"), this);
    filter_ = new QComboBox(group);
    filter_->addItem(allCategoriesText());
    if (const auto names = categoryNames(services_.db); names.ok())
        filter_->addItems(names.value());
    else
        services_.prompt.error(names.message(), names.refusal().caption);
    // No category is chosen at first; the signal handlers are connected after this, so it causes
    // no reload.
    filter_->setCurrentIndex(-1);
    search_ = new QLineEdit(group);
    search_->setObjectName("search");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("所属类别"), group));
    top->addWidget(filter_, 1);
    top->addWidget(new QLabel(tr("商品拼音/名称"), group));
    top->addWidget(search_, 1);

    goods_ = new GridPanel(
        services_.prompt, QString(),
        {{"spbh", tr("商品编码")},
         {"spmc", tr("商品名称")},
         {"spdw", tr("单位")},
         {"xsdj", tr("预售单价")},
         {"jhdj", tr("进货单价")},
         {"spsl", tr("数量")},
         {"sslb", tr("所属类别")},
         {"sfcykc", tr("是否参与库存")},
         {"bzsm", tr("备注说明")},
         {"tcfs", tr("提成方式")},
         {"tcl", tr("提成率(%)")},
         {"tcje", tr("提成金额")}},
        [this] { return goodsRows(services_.db, query_); }, group);
    // Columns 9 to 11 after the first data column are tcfs, tcl and tcje, which stay hidden;
    // firstDataColumn allows for a row-number column.
    const int first = goods_->model()->firstDataColumn();
    for (int c = 9; c < 12; ++c)
        goods_->grid()->setColumnHidden(first + c, true);
    // Unit, prices and stock are short; the flag column needs room for its title.
    const QList<std::pair<int, int>> widths = {{2, 56}, {3, 80}, {4, 80}, {5, 64}, {7, 96}};
    for (const auto& [column, width] : widths)
        goods_->grid()->setColumnWidth(first + column, width);
    goods_->setFlat(true);
    goods_->layout()->setContentsMargins(0, 0, 0, 0);
    goods_->addButton(tr("添加"), [this] { addGoods(); });
    goods_->addButton(tr("删除"), [this] { deleteGoods(); });
    goods_->addButton(tr("修改"), [this] { changeGoods(); });
    goods_->addButton(tr("商品进退货"), [this] { bookStock(); });
    goods_->addButton(tr("刷新全部"), [this] { showAllByName(); });

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(top);
    layout->addWidget(goods_);

    // The filter alone, or the filter with the name or pinyin prefix typed.
    connect(filter_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Choosing a category runs the filter with that category and an empty search part.
        query_ = {GoodsQuery::Filtered, text, {}};
        goods_->reload();
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Typing uses the category currently shown, which is empty text until one is chosen.
        query_ = {GoodsQuery::Filtered, filter_->currentText(), text};
        goods_->reload();
    });
    return group;
}

void TFormspsz::reloadGoodsAt(const QVariant& iid) {
    goods_->reloadAt("iid", iid);
}

void TFormspsz::addCategory() {
    TFormsplbsz dialog(services_, this);
    dialog.onSaved = [this] { categories_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormspsz::deleteCategory() {
    if (!categories_->hasCurrent()) return;
    const QString lbmc = categories_->current().value("lbmc").toString();
    if (auto guard = checkCategoryDeletable(lbmc); !guard.ok()) {
        services_.prompt.warn(guard.message());
        return;
    }
    if (!services_.prompt.ask(deleteRowQuestion())) return;
    // The list is reloaded whether or not the deletion succeeded.
    if (auto out = ::deleteCategory(services_, lbmc); !out.ok()) services_.prompt.error(out.message());
    categories_->reload();
}

void TFormspsz::addGoods() {
    TFormspmcsz dialog(services_, this);
    dialog.onSaved = [this] { goods_->reload(); };
    services_.dialogs.run(dialog);
    // The list is also reloaded after the dialog closes, apart from the reloads onSaved does after
    // each save.
    goods_->reload();
}

void TFormspsz::changeGoods() {
    if (!goods_->hasCurrent()) return;
    const Row row = goods_->current();
    TFormspmcsz dialog(services_, this);
    dialog.fill(goodsForEdit(row));
    dialog.onSaved = [this] { goods_->reload(); };
    services_.dialogs.run(dialog);
    // Reselects the edited row by iid; if it is no longer listed, reload's choice of the first row
    // stays.
    reloadGoodsAt(row.value("iid"));
}

void TFormspsz::deleteGoods() {
    if (!goods_->hasCurrent()) return;
    const Row row = goods_->current();
    const QString spmc = row.value("spmc").toString();
    // The question lists the tables that still name the item before the operator decides.
    if (!services_.prompt.ask(deleteGoodsQuestion(services_.db, spmc))) return;
    if (auto out = ::deleteGoods(services_, row.value("iid"), spmc); !out.ok())
        services_.prompt.error(out.message());
    goods_->reload();
    // The reminder list is reloaded too, since deleting the item can remove its reminder interval.
    reminders_->reload();
}

void TFormspsz::bookStock() {
    if (!goods_->hasCurrent()) return;
    const Row row = goods_->current();
    TFormspjth dialog(services_, row, this);
    services_.dialogs.run(dialog);
    // The stock dialog can change the quantity, so the list reloads and returns to the same item.
    reloadGoodsAt(row.value("iid"));
}

void TFormspsz::showAllByName() {
    // The category and search text stay in query_ and in the widgets, but ByName mode ignores
    // them.
    query_.mode = GoodsQuery::ByName;
    goods_->reload();
}

void TFormspsz::addExchangeGoods() {
    TFormdhspsz dialog(services_, this);
    dialog.onSaved = [this] { exchange_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormspsz::changeExchangeGoods() {
    if (!exchange_->hasCurrent()) return;
    TFormdhspsz dialog(services_, this);
    dialog.fill(exchangeGoodsForEdit(exchange_->current()));
    dialog.onSaved = [this] { exchange_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormspsz::deleteExchangeGoods() {
    if (!exchange_->hasCurrent()) return;
    if (!services_.prompt.ask(deleteRowQuestion())) return;
    // Exchange goods are deleted by name, not by row id.
    if (auto out = ::deleteExchangeGoods(services_, exchange_->current().value("spmc").toString()); !out.ok())
        services_.prompt.error(out.message());
    exchange_->reload();
}

void TFormspsz::addReminders() {
    TFormspxhhts dialog(services_, this);
    dialog.onSaved = [this] { reminders_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormspsz::changeReminder() {
    if (!reminders_->hasCurrent()) return;
    const Row row = reminders_->current();
    // The dialog gets the row's iid and name, and the interval as text.
    TFormxgts dialog(services_, row.value("iid"), row.value("spmc").toString(),
                     shortestText(row.value("tsjg").toDouble()), this);
    dialog.onSaved = [this] { reminders_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormspsz::deleteReminder() {
    if (!reminders_->hasCurrent()) return;
    if (!services_.prompt.ask(deleteRowQuestion())) return;
    // Reminders are deleted by goods name.
    if (auto out = ::deleteReminder(services_, reminders_->current().value("spmc").toString()); !out.ok())
        services_.prompt.error(out.message());
    reminders_->reload();
}
