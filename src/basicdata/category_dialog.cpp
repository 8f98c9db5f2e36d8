/*
 * Dialog with one category name field; saving passes the name to addCategory and the dialog stays
 * open after any save.
 */
#include "basicdata/category_dialog.h"

#include "basicdata/goods_ops.h"

#include <QLineEdit>

TFormsplbsz::TFormsplbsz(Services& services, QWidget* parent)
    : FieldDialog(services, "TFormsplbsz", tr("商品类别设置"), parent) {
    addLine("lbmc", tr("类别名称"))->setMaxLength(50);
    finishForm({"lbmc"});
}

void TFormsplbsz::save() {
    settle(addCategory(services_, text("lbmc")), false, false);
}
