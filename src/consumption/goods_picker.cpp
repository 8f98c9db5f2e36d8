/*
 * Catalogue entries found by a search are shown in a picker, and choosing one adds it to the item
 * list through addLine with the typed quantity. The line kind set at construction decides both the
 * window's object name and whether addLine makes sale or reversal lines. The public constructor
 * makes sale lines, and TFormdcxhsp makes reversal lines.
 */
#include "consumption/goods_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "core/key_filter.h"
#include "core/rows_model.h"
#include "platform/prompt.h"

TFormdcxhspr::TFormdcxhspr(Services& services, ItemMember member, QList<Row> goods, QWidget* parent)
    : TFormdcxhspr(services, std::move(member), std::move(goods), LineKind::Sale, parent) {}

TFormdcxhspr::TFormdcxhspr(Services& services, ItemMember member, QList<Row> goods, LineKind kind,
                           QWidget* parent)
    : PickerDialog(kind == LineKind::Sale ? "TFormdcxhspr" : "TFormdcxhsp", tr("商品信息"), QSize(620, 400),
                   parent),
      services_(services), member_(std::move(member)), kind_(kind) {
    model_ = new RowsModel(goodsPickerColumns(), true, this);
    setModel(model_);
    model_->setRows(std::move(goods));
    grid()->setColumnWidth(model_->firstDataColumn(), 180);

    // The quantity starts at "1", and the key filter limits typing to a decimal number. addLine
    // still checks the value.
    quantity_ = new QLineEdit(QStringLiteral("1"), this);
    quantity_->setObjectName("quantity");
    quantity_->setMaximumWidth(90);
    installKeyFilter(quantity_, KeyFilter::Decimal);
    addButtons(tr("返回"), "back", {new QLabel(tr("消费数量："), this), quantity_}, true);
}

// On refusal the error is shown and false is returned. When the quantity caused the refusal, focus
// goes back to the quantity field for correction.
bool TFormdcxhspr::chooseRow(const Row& row) {
    const Outcome<Done> added = addLine(services_, member_, row, quantity_->text(), kind_);
    if (!added) {
        services_.prompt.error(added.message(), added.refusal().caption);
        if (added.field() == "quantity") quantity_->setFocus();
        return false;
    }
    return true;
}

TFormdcxhsp::TFormdcxhsp(Services& services, ItemMember member, QList<Row> goods, QWidget* parent)
    : TFormdcxhspr(services, std::move(member), std::move(goods), LineKind::Reversal, parent) {}
