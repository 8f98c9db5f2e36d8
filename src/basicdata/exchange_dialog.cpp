/*
 * Exchange goods form: name, stock, points, pinyin code and goods code. Enter moves through the
 * first four fields and saves from the pinyin field; the goods code is outside that order, so
 * Enter there does nothing. Leaving a non-empty name fills the pinyin code, and save sends the
 * five texts to saveExchangeGoods without ever closing the dialog.
 */
#include "basicdata/exchange_dialog.h"

#include "basicdata/exchange_ops.h"
#include "platform/pinyin.h"

#include <QEvent>
#include <QLineEdit>

TFormdhspsz::TFormdhspsz(Services& services, QWidget* parent)
    : FieldDialog(services, "TFormdhspsz", tr("商品设置"), parent) {
    addLine("spmc", tr("商品名称"))->installEventFilter(this);
    line("spmc")->setMaxLength(100);
    // Stock and points take numeric keys only.
    addLine("kcsl", tr("库存数量"), KeyFilter::Numeric);
    addLine("dhjf", tr("兑换积分"), KeyFilter::Numeric);
    addLine("pyzjh", tr("拼音助记符"));
    addLine("spbh", tr("商品编码"))->setMaxLength(100);
    finishForm({"spmc", "kcsl", "dhjf", "pyzjh"});
}

bool TFormdhspsz::eventFilter(QObject* watched, QEvent* event) {
    // Overwrites any typed code whenever the name loses focus while non-empty.
    if (watched == line("spmc") && event->type() == QEvent::FocusOut && !text("spmc").isEmpty())
        setText("pyzjh", pinyinInitials(text("spmc")));
    return FieldDialog::eventFilter(watched, event);
}

void TFormdhspsz::fill(const ExchangeGoodsRequest& r) {
    setText("spmc", r.spmc);
    setText("kcsl", r.kcsl);
    setText("dhjf", r.dhjf);
    setText("pyzjh", r.pyzjh);
    setText("spbh", r.spbh);
}

void TFormdhspsz::save() {
    settle(
        saveExchangeGoods(services_, {text("spmc"), text("kcsl"), text("dhjf"), text("pyzjh"), text("spbh")}),
        false, false);
}
