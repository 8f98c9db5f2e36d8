#include "consumption/goods_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/grid.h"
#include "core/key_filter.h"
#include "platform/prompt.h"

TFormdcxhspr::TFormdcxhspr(Services& services, ItemMember member, QList<Row> goods, QWidget* parent)
    : TFormdcxhspr(services, std::move(member), std::move(goods), LineKind::Sale, parent) {}

TFormdcxhspr::TFormdcxhspr(Services& services, ItemMember member, QList<Row> goods, LineKind kind,
                           QWidget* parent)
    : QDialog(parent), services_(services), member_(std::move(member)), kind_(kind) {
    setObjectName(kind == LineKind::Sale ? "TFormdcxhspr" : "TFormdcxhsp");
    setWindowTitle(tr("商品信息"));
    setModal(true);
    resize(620, 400);

    grid_ = new QTableView(this);
    model_ = new RowsModel(goodsPickerColumns(), true, this);
    configureGrid(grid_, model_);
    model_->setRows(std::move(goods));
    grid_->setColumnWidth(model_->firstDataColumn(), 180);
    chooseOnEnter(grid_, [this] { confirm(); });

    quantity_ = new QLineEdit(QStringLiteral("1"), this);
    quantity_->setObjectName("quantity");
    quantity_->setMaximumWidth(90);
    installKeyFilter(quantity_, KeyFilter::Decimal);
    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName("confirm");
    auto* back = new QPushButton(tr("返回"), this);
    back->setObjectName("back");
    ok->setAutoDefault(false);
    back->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("消费数量："), this));
    bottom->addWidget(quantity_);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, &TFormdcxhspr::confirm);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, &TFormdcxhspr::confirm);
    if (model_->rowCount() > 0) setCurrentRow(0);
}

void TFormdcxhspr::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
    grid_->selectRow(row);
}

void TFormdcxhspr::confirm() {
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    if (row < 0) return;
    const Outcome<Done> added = addLine(services_, member_, model_->rowAt(row), quantity_->text(), kind_);
    if (!added) {
        services_.prompt.error(added.message(), added.refusal().caption);
        if (added.field() == "quantity") quantity_->setFocus();
        return;
    }
    accept();
}

void TFormdcxhspr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    grid_->setFocus();
}

TFormdcxhsp::TFormdcxhsp(Services& services, ItemMember member, QList<Row> goods, QWidget* parent)
    : TFormdcxhspr(services, std::move(member), std::move(goods), LineKind::Reversal, parent) {}
