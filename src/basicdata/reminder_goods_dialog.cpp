/*
 * Lists the goods that have no reminder interval, narrowed by the category combo, and opens the
 * interval dialog for the current one. The combo starts with the all-categories entry followed by
 * the category names. If the names cannot be read, the error is shown and only the all entry
 * remains. Each change of the combo reloads the grid, which calls goodsWithoutReminder with the
 * current text.
 */
#include "basicdata/reminder_goods_dialog.h"

#include "basicdata/goods_ops.h"
#include "basicdata/reminder_dialogs.h"
#include "basicdata/reminder_interval_ops.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFormspxhhts::TFormspxhhts(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("TFormspxhhts");
    setWindowTitle(tr("消费后提醒设置"));
    setModal(true);
    category_ = new QComboBox(this);
    category_->addItem(allCategoriesText());
    if (const auto names = categoryNames(services.db); names.ok())
        category_->addItems(names.value());
    else
        services.prompt.error(names.message(), names.refusal().caption);
    goods_ = new GridPanel(
        services_.prompt, QString(),
        {{"spmc", tr("商品名称")}, {"spdw", tr("单位")}, {"sslb", tr("类别名称")}},
        [this] { return goodsWithoutReminder(services_.db, category_->currentText()); }, this);
    goods_->addButton(tr("确定"), [this] { confirm(); });
    goods_->addButton(tr("返回"), [this] { reject(); });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("所属类别"), this));
    top->addWidget(category_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(goods_);
    connect(category_, &QComboBox::currentTextChanged, goods_, [this] { goods_->reload(); });
    resize(480, 420);
    goods_->reload();
}

void TFormspxhhts::confirm() {
    if (!goods_->hasCurrent()) return;
    TFormtsspjg dialog(services_, goods_->current().value("spmc").toString(), this);
    services_.dialogs.run(dialog);
    // The result of the interval dialog is not checked, so the reload and onSaved run even after a
    // cancel; the reload drops any goods that just got an interval.
    goods_->reload();
    if (onSaved) onSaved();
}
