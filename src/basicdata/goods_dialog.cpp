/*
 * A form for adding or changing one goods item. The constructor builds the fields from the
 * category list, fill() loads an existing row into them, and save() sends the field texts to
 * saveGoods and lets settle() finish. The commission mode has no field, so it is carried from
 * fill() to save() in commissionMode_.
 */
#include "basicdata/goods_dialog.h"

#include "basicdata/goods_ops.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QLineEdit>

TFormspmcsz::TFormspmcsz(Services& services, QWidget* parent)
    : FieldDialog(services, "TFormspmcsz", tr("商品名称设置"), parent) {
    // A failed category read is reported, but the form still opens with an empty category list.
    const auto categories = categoryNames(services.db);
    if (!categories) services.prompt.error(categories.message(), categories.refusal().caption);
    addCombo("sslb", tr("所属类别"), categories.ok() ? categories.value() : QStringList());
    addLine("spmc", tr("商品名称"));
    addLine("spdw", tr("商品单位"));
    addLine("xsdj", tr("预售单价"), KeyFilter::Decimal);
    addLine("spsl", tr("库存数量"), KeyFilter::Decimal);
    addLine("jhdj", tr("进货单价"), KeyFilter::Decimal);
    addCombo("sfcykc", tr("是否参与库存管理"), {tr("是"), tr("否")});
    addLine("bzsm", tr("备注说明"));
    addLine("spbh", tr("商品编码"));
    addNote(tr("计次项目则上面所属类别是“服务类”!"), "red");
    addNote(tr("所属类别为服务类时，预售单价、进货单价、库存数量可不填写。"));
    // The goods code is not in the Enter order, and stock comes after cost, so Enter in the remark
    // field saves.
    finishForm({"sslb", "spmc", "spdw", "xsdj", "jhdj", "spsl", "sfcykc", "bzsm"});
    // A new item starts as taking part in stock control.
    setText("sfcykc", tr("是"));
    // The columns' widths: a longer text could not be stored.
    const QList<std::pair<const char*, int>> widths = {
        {"spmc", 100}, {"spdw", 6}, {"bzsm", 200}, {"spbh", 100}};
    // Each name here was added as a line field above, so line() finds it.
    for (const auto& [name, width] : widths)
        line(name)->setMaxLength(width);
    combo("sslb")->lineEdit()->setMaxLength(50);
}

void TFormspmcsz::fill(const GoodsRequest& r) {
    setText("sslb", r.sslb);
    setText("spmc", r.spmc);
    setText("spdw", r.spdw);
    setText("xsdj", r.xsdj);
    setText("spsl", r.spsl);
    setText("jhdj", r.jhdj);
    setText("sfcykc", r.sfcykc);
    setText("bzsm", r.bzsm);
    setText("spbh", r.spbh);
    commissionMode_ = r.tcfs;
}

void TFormspmcsz::save() {
    const auto out =
        saveGoods(services_, {text("sslb"), text("spmc"), text("spdw"), text("xsdj"), text("spsl"),
                              text("jhdj"), text("sfcykc"), text("bzsm"), text("spbh"), commissionMode_});
    // After an insert the dialog stays open for the next item, so the mode taken from an earlier
    // fill() is dropped and does not pass to the new item.
    if (out.ok() && !out->updated) commissionMode_.clear();
    // Closes on update, stays open on insert, and keeps the goods code and stock flag for the next
    // entry.
    settle(out, true, false, {"spbh", "sfcykc"});
}
