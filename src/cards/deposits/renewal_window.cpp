/*
 * Builds the count-item renewal dialog for one card on two tabs. The first shows the card's
 * existing count items; the second shows its pending list, edited through TFormxzfwcs2 or deleted
 * one service at a time. Each edit, each tab change and each show rereads both grids from the
 * database. "保存" sums the pending rows, runs the charge window TFormjffs1, and accepts or rejects
 * the dialog by whether a renewal was recorded.
 */
#include "cards/deposits/renewal_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cards/deposits/renewal_charge.h"
#include "cards/deposits/renewal_ops.h"
#include "cards/issue/count_item_dialog.h"
#include "core/grid.h"
#include "core/rows_model.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

namespace {

// Both grids use these columns, in this order.
QList<GridColumn> itemColumns() {
    return {{"fwmc", QObject::tr("服务名称")},
            {"bcjf", QObject::tr("本次交费")},
            {"kycs", QObject::tr("可用次数")},
            {"jfrq", QObject::tr("交费日期")},
            {"pyzjh", QObject::tr("拼音助记符")}};
}

QLineEdit* readOnly(const QString& name, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// The card row's number and name fill read-only fields that the reads and edits below use as the
// card's key.
TFormjcxf::TFormjcxf(Services& services, const Row& card, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName("TFormjcxf");
    setWindowTitle(tr("计次续费"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(760, 480);

    tabs_ = new QTabWidget(this);
    auto* first = new QWidget(tabs_);
    auto* firstLayout = new QVBoxLayout(first);
    auto* cardGroup = new QGroupBox(tr("会员卡信息"), first);
    auto* cardRow = new QHBoxLayout(cardGroup);
    fykh_ = readOnly("fykh", card.value("fykh").toString(), cardGroup);
    fyxm_ = readOnly("fyxm", card.value("fyxm").toString(), cardGroup);
    yhfs_ = readOnly("yhfs", card.value("yhfs").toString(), cardGroup);
    // `yhfs` is kept in a hidden field.
    yhfs_->hide();
    cardRow->addWidget(new QLabel(tr("会员卡号"), cardGroup));
    cardRow->addWidget(fykh_);
    cardRow->addWidget(new QLabel(tr("会员姓名"), cardGroup));
    cardRow->addWidget(fyxm_);
    cardRow->addStretch();
    firstLayout->addWidget(cardGroup);
    auto* itemGroup = new QGroupBox(tr("该会员已经存在的计次项目"), first);
    auto* itemLayout = new QVBoxLayout(itemGroup);
    items_ = new RowsModel(itemColumns(), true, this);
    itemGrid_ = new QTableView(itemGroup);
    itemGrid_->setObjectName("items");
    configureGrid(itemGrid_, items_);
    itemLayout->addWidget(itemGrid_);
    auto* toNew = new QPushButton(tr("添加新的计次项目"), itemGroup);
    toNew->setAutoDefault(false);
    // This button and "返回" are stored under their translated text, while the four buttons below
    // are stored under their source captions.
    buttons_.insert(toNew->text(), toNew);
    auto* toNewRow = new QHBoxLayout;
    toNewRow->addStretch();
    toNewRow->addWidget(toNew);
    itemLayout->addLayout(toNewRow);
    firstLayout->addWidget(itemGroup, 1);
    tabs_->addTab(first, tr("该会员计次消费情况"));

    auto* second = new QWidget(tabs_);
    auto* secondLayout = new QVBoxLayout(second);
    auto* hint = new QLabel(tr("提示：新增后请点“保存”按钮"), second);
    hint->setStyleSheet("color: red");
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(hint);
    buttonRow->addStretch();
    for (const char* caption : {"新增", "修改", "删除", "保存"}) {
        auto* b = new QPushButton(tr(caption), second);
        b->setAutoDefault(false);
        buttons_.insert(QString::fromUtf8(caption), b);
        buttonRow->addWidget(b);
    }
    secondLayout->addLayout(buttonRow);
    pending_ = new RowsModel(itemColumns(), true, this);
    pendingGrid_ = new QTableView(second);
    pendingGrid_->setObjectName("pending");
    configureGrid(pendingGrid_, pending_);
    secondLayout->addWidget(pendingGrid_, 1);
    tabs_->addTab(second, tr("添加新的计次项目"));

    auto* back = new QPushButton(tr("返回"), this);
    back->setAutoDefault(false);
    buttons_.insert(back->text(), back);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);

    // Switching tabs fires currentChanged, which reloads both grids.
    connect(toNew, &QPushButton::clicked, this, [this] { tabs_->setCurrentIndex(1); });
    connect(tabs_, &QTabWidget::currentChanged, this, &TFormjcxf::reload);
    connect(buttons_["新增"], &QPushButton::clicked, this, &TFormjcxf::addItem);
    connect(buttons_["修改"], &QPushButton::clicked, this, &TFormjcxf::changeItem);
    connect(buttons_["删除"], &QPushButton::clicked, this, &TFormjcxf::deleteItem);
    connect(buttons_["保存"], &QPushButton::clicked, this, &TFormjcxf::save);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    // Reads both grids once here, and again each time the dialog is shown.
    reload();
}

QPushButton* TFormjcxf::button(const QString& caption) const {
    return buttons_.value(caption);
}

void TFormjcxf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
}

// Both lists are read before either model changes. If one read fails, its message is shown and
// both grids keep their old rows.
void TFormjcxf::reload() {
    const auto items = cardCountItems(services_.db, fykh_->text());
    const auto pending = cardPendingItems(services_.db, fykh_->text());
    for (const auto* read : {&items, &pending})
        if (!*read) {
            services_.prompt.error(read->message(), read->refusal().caption);
            return;
        }
    items_->setRows(items.value());
    pending_->setRows(pending.value());
}

// The dialog reads the card number and name through lambdas at the time it uses them. The grids
// reload whatever the dialog's outcome.
void TFormjcxf::addItem() {
    TFormxzfwcs2 dialog(
        services_, [this] { return fykh_->text(); }, [this] { return fyxm_->text(); }, this);
    dialog.prepareAdd();
    services_.dialogs.run(dialog);
    reload();
}

// Does nothing on an empty pending list. With no current cell the first row is edited; its `kycs`
// and `bcjf` go in as the grid's display text.
void TFormjcxf::changeItem() {
    const QModelIndex current = pendingGrid_->currentIndex();
    if (pending_->rowCount() == 0) return;
    const Row row = pending_->rowAt(current.isValid() ? current.row() : 0);
    TFormxzfwcs2 dialog(
        services_, [this] { return fykh_->text(); }, [this] { return fyxm_->text(); }, this);
    dialog.prepareChange(row.value("fwmc").toString(), row.value("sslb").toString(),
                         RowsModel::displayText(row.value("kycs")),
                         RowsModel::displayText(row.value("bcjf")));
    services_.dialogs.run(dialog);
    reload();
}

// With no current cell the first pending row is chosen. Deletion is by card and `fwmc`, so every
// pending row of that service goes, and the grids reload even after a failure.
void TFormjcxf::deleteItem() {
    const QModelIndex current = pendingGrid_->currentIndex();
    if (pending_->rowCount() == 0) return;
    const QString fwmc = pending_->rowAt(current.isValid() ? current.row() : 0).value("fwmc").toString();
    if (!services_.prompt.ask(tr("您确定要删除名称为：") + fwmc + tr("的记录吗？"))) return;
    const auto deleted = deletePendingService(services_.db, fykh_->text(), fwmc);
    if (!deleted) services_.prompt.error(deleted.message(), deleted.refusal().caption);
    reload();
}

// An empty pending list returns silently with the dialog still open. Otherwise the dialog closes
// once the charge window ends, accepted only if a renewal was recorded.
void TFormjcxf::save() {
    const auto totals = renewalTotals(services_.db, fykh_->text());
    if (!totals) {
        services_.prompt.error(totals.message(), totals.refusal().caption);
        return;
    }
    if (totals->empty) return;
    TFormjffs1 charge(services_, fykh_->text(), totals.value(), this);
    services_.dialogs.run(charge);
    renewed_ = charge.result().has_value();
    // Confirmed or not, the renewal of this card ends with its charge window.
    if (renewed_)
        accept();
    else
        reject();
}
