/*
 * Builds the level form and loads or saves its five texts. Three fields take a form row each; the
 * points pair shares one row. fill loads an existing level's texts. save passes the five texts to
 * saveLevel and hands the outcome to settle.
 */
#include "basicdata/level_dialog.h"

#include "basicdata/levels_ops.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TFormxzjb::TFormxzjb(Services& services, QWidget* parent)
    : FieldDialog(services, "TFormxzjb", tr("会员级别设置"), parent) {
    addLine("jbmc", tr("会员卡级别"))->setMaxLength(50);
    addLine("fwzk", tr("服务折扣"), KeyFilter::Numeric, tr("0.8为八折"));
    addLine("cpzk", tr("产品折扣"), KeyFilter::Numeric);
    // The points fields are made with makeLine rather than addLine, so both can sit on one form
    // row joined by "至". Each would otherwise take a row of its own.
    QLineEdit* from = makeLine("jfstart", KeyFilter::Numeric);
    QLineEdit* to = makeLine("jfend", KeyFilter::Numeric);
    auto* range = new QHBoxLayout;
    range->addWidget(from);
    range->addWidget(new QLabel(tr("至"), this));
    range->addWidget(to);
    form_->addRow(tr("积分区间"), range);
    addNote(tr("注：积分区间可不填写！"));
    finishForm({"jbmc", "fwzk", "cpzk", "jfstart", "jfend"});
    setFixedSize(sizeHint());
}

void TFormxzjb::fill(const LevelRequest& r) {
    setText("jbmc", r.jbmc);
    setText("fwzk", r.fwzk);
    setText("cpzk", r.cpzk);
    setText("jfstart", r.jfstart);
    setText("jfend", r.jfend);
}

void TFormxzjb::save() {
    settle(saveLevel(services_, {text("jbmc"), text("fwzk"), text("cpzk"), text("jfstart"), text("jfend")}),
           true, false);
}
