/*
 * Employee form with five line fields in one group, Enter moving through them in order. Leaving a
 * non-empty name writes its pinyin initials into the code field, fill loads an existing employee,
 * and save sends the five texts to saveEmployee, closing only when an existing name was updated.
 */
#include "basicdata/employee_dialog.h"

#include "basicdata/employee_ops.h"
#include "platform/pinyin.h"

#include <QEvent>
#include <QLineEdit>

TFormxzyg::TFormxzyg(Services& services, QWidget* parent)
    : FieldDialog(services, "TFormxzyg", tr("新增员工"), parent) {
    addLine("ygxm", tr("员工姓名"))->installEventFilter(this);
    line("ygxm")->setMaxLength(50);
    addLine("lxdh", tr("联系电话"));
    addLine("lxdz", tr("联系地址"));
    addLine("bzsm", tr("备注说明"));
    addLine("pyzjh", tr("拼音助记符"));
    finishForm({"ygxm", "lxdh", "lxdz", "bzsm", "pyzjh"});
    placeFormInGroup(tr("员工管理"));
}

bool TFormxzyg::eventFilter(QObject* watched, QEvent* event) {
    // This overwrites any code already typed, every time the name loses focus while it is
    // non-empty.
    if (watched == line("ygxm") && event->type() == QEvent::FocusOut && !text("ygxm").isEmpty())
        setText("pyzjh", personNameInitials(text("ygxm")));
    return FieldDialog::eventFilter(watched, event);
}

void TFormxzyg::fill(const EmployeeRequest& r) {
    setText("ygxm", r.ygxm);
    setText("lxdh", r.lxdh);
    setText("lxdz", r.lxdz);
    setText("bzsm", r.bzsm);
    setText("pyzjh", r.pyzjh);
}

void TFormxzyg::save() {
    settle(saveEmployee(services_, {text("ygxm"), text("lxdh"), text("lxdz"), text("bzsm"), text("pyzjh")}),
           true, false);
}
