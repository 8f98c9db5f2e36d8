/*
 * Books one stock in or return against the goods row given at construction. The radio pair sets
 * the direction. Only the in button's toggled signal is connected, which is enough because the two
 * buttons share a parent and so exclude each other: checking either one toggles the in button. The
 * quantity label follows the direction through quantityCaption. Save sends the direction, quantity
 * text, note and the original goods row to bookStock, and closes only on an accepted outcome.
 */
#include "basicdata/stock_dialog.h"

#include "platform/prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

TFormspjth::TFormspjth(Services& services, const Row& goods, QWidget* parent)
    : FieldDialog(services, "TFormspjth", tr("商品进退货"), parent), goods_(goods) {
    in_ = new QRadioButton(tr("产品进货"), this);
    back_ = new QRadioButton(tr("产品退货"), this);
    in_->setChecked(true);
    auto* choice = new QHBoxLayout;
    choice->addWidget(in_);
    choice->addWidget(back_);
    choice->addStretch();
    form_->addRow(choice);
    addLine("spmc", tr("产品名称"))->setReadOnly(true);
    addLine("spdw", tr("产品单位"))->setReadOnly(true);
    addLine("sl", quantityCaption(StockDirection::In), KeyFilter::Numeric);
    addLine("bzsm", tr("备注说明"))->setMaxLength(200);
    addLine("spbh", tr("商品编码"))->setReadOnly(true);
    finishForm({"spmc", "spdw", "sl", "bzsm"}, tr("确定"), tr("返回"));
    setText("spmc", goods.value("spmc").toString());
    setText("spdw", goods.value("spdw").toString());
    setText("bzsm", goods.value("bzsm").toString());
    setText("spbh", goods.value("spbh").toString());
    const auto relabel = [this] {
        if (auto* label = qobject_cast<QLabel*>(form_->labelForField(line("sl"))))
            label->setText(quantityCaption(direction()));
    };
    connect(in_, &QRadioButton::toggled, this, relabel);
    // Name, unit and code are shown only; the operator starts with the quantity.
    focusField("sl");
}

// Checking one radio unchecks the other, and the in button's toggle then relabels the quantity.
void TFormspjth::setDirection(StockDirection d) {
    (d == StockDirection::In ? in_ : back_)->setChecked(true);
}

StockDirection TFormspjth::direction() const {
    return in_->isChecked() ? StockDirection::In : StockDirection::Return;
}

QString TFormspjth::quantityLabel() const {
    auto* label = qobject_cast<QLabel*>(form_->labelForField(line("sl")));
    // Gives an empty text when no label is found for the quantity field.
    return label ? label->text() : QString();
}

void TFormspjth::save() {
    const auto out = bookStock(services_, {direction(), text("sl"), text("bzsm"), goods_});
    if (!accepted(out)) return;
    if (onSaved) onSaved();
    accept();
}
