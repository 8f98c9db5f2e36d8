/*
 * Two small dialogs over the reminder interval operations: TFormtsspjg adds an interval for one
 * goods name and TFormxgts changes the interval of one existing row. Each shows the goods name
 * read-only and passes the typed days to its operation. Only on an accepted outcome does it run
 * onSaved and close; otherwise it stays open.
 */
#include "basicdata/reminder_dialogs.h"

#include "basicdata/reminder_interval_ops.h"

#include <QLineEdit>

TFormtsspjg::TFormtsspjg(Services& services, const QString& spmc, QWidget* parent)
    : FieldDialog(services, "TFormtsspjg", tr("提醒间隔"), parent) {
    addLine("spmc", tr("商品名称："))->setReadOnly(true);
    addLine("tsjg", tr("提示天数间隔"), KeyFilter::Numeric, tr("天"), "black");
    finishForm({"tsjg"}, tr("确定"), tr("取消"));
    setText("spmc", spmc);
}

void TFormtsspjg::save() {
    const auto out = addReminder(services_, text("spmc"), text("tsjg"));
    if (!accepted(out)) return;
    if (onSaved) onSaved();
    accept();
}

// iid_ is kept so that save updates exactly this row, and tsjg prefills the field with the current
// interval.
TFormxgts::TFormxgts(Services& services, const QVariant& iid, const QString& spmc, const QString& tsjg,
                     QWidget* parent)
    : FieldDialog(services, "TFormxgts", tr("修改天数"), parent), iid_(iid) {
    addLine("spmc", tr("商品名称："))->setReadOnly(true);
    addLine("tsjg", tr("提醒间隔："), KeyFilter::Numeric, tr("天"), "black");
    finishForm({"tsjg"}, tr("确定"), tr("返回"));
    setText("spmc", spmc);
    setText("tsjg", tsjg);
}

void TFormxgts::save() {
    const auto out = changeReminder(services_, iid_, text("tsjg"));
    if (!accepted(out)) return;
    if (onSaved) onSaved();
    accept();
}
