#include "members/member_picker.h"

#include "members/card_list_ops.h"
#include "core/grid.h"
#include "platform/prompt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormdcxhfy::TFormdcxhfy(Services& services, const PagedQuery& cards, QWidget* parent) : QDialog(parent) {
    setObjectName("TFormdcxhfy");
    setWindowTitle(tr("会员卡信息"));
    setModal(true);
    resize(560, 360);

    grid_ = new QTableView(this);
    model_ = new QueryModel(services.db, memberPickerColumns(), true, this);
    configureGrid(grid_, model_);
    connect(model_, &QueryModel::readFailed, this,
            [&services](const QString& m) { services.prompt.error(m); });
    if (const auto counted = model_->setQuery(cards); !counted) services.prompt.error(counted.message());
    chooseOnEnter(grid_, [this] { confirm(); });

    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName("confirm");
    auto* back = new QPushButton(tr("返回"), this);
    back->setObjectName("back");
    ok->setAutoDefault(false);
    back->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TFormdcxhfy::confirm);
    connect(back, &QPushButton::clicked, this, &TFormdcxhfy::cancel);
    connect(grid_, &QTableView::doubleClicked, this, &TFormdcxhfy::confirm);
    if (model_->rowCount() > 0) setCurrentRow(0);
}

void TFormdcxhfy::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
    grid_->selectRow(row);
}

int TFormdcxhfy::currentRow() const {
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void TFormdcxhfy::confirm() {
    const int row = currentRow();
    if (row < 0) return;
    chosen_ = model_->rowAt(row);
    accept();
}

void TFormdcxhfy::cancel() {
    chosen_.reset();
    reject();
}

void TFormdcxhfy::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    grid_->setFocus();
}

std::optional<Row> TFormdcxhfy::choose(Services& services, const PagedQuery& cards, QWidget* parent) {
    TFormdcxhfy picker(services, cards, parent);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    return picker.chosen();
}

TFormdcxhfy::Choice TFormdcxhfy::pick(Services& services, const PagedQuery& cards, QWidget* parent,
                                      const std::function<int(QDialog*)>& runModal) {
    const auto found = findMembers(services.db, cards);
    if (!found) {
        services.prompt.error(found.message());
        return {Choice::Failed, {}};
    }
    if (found->count == 0) {
        services.prompt.info(tr("没有您需要查询的数据！"));
        return {Choice::NotFound, {}};
    }
    if (found->single) return {Choice::Chosen, *found->single};
    TFormdcxhfy picker(services, cards, parent);
    const int result = runModal ? runModal(&picker) : picker.exec();
    if (result != QDialog::Accepted || !picker.chosen()) return {Choice::Cancelled, {}};
    return {Choice::Chosen, *picker.chosen()};
}
