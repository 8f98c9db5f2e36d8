#include "basicdata/employee_window.h"

#include "basicdata/employee_dialog.h"
#include "basicdata/employee_ops.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <QTableView>
#include <QVBoxLayout>

// Staff list window: a GridPanel filled from employeeRows, with add, change, delete and back
// buttons. Add and change each run a TFormxzyg dialog whose onSaved reloads the list, and change
// first preloads the current row. Delete asks, removes the current name through the free
// deleteEmployee, shows any error and then reloads.
TFormyggl::TFormyggl(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormyggl", tr("员工管理"), parent) {
    list_ = new GridPanel(
        services_.prompt, tr("员工管理"),
        {{"ygxm", tr("员工姓名")},
         {"lxdh", tr("联系电话")},
         {"lxdz", tr("联系地址")},
         {"bzsm", tr("备注说明")},
         {"pyzjh", tr("拼音助记符")}},
        [this] { return employeeRows(services_.db); }, this);
    // Addresses and notes are the long texts.
    const QList<std::pair<int, int>> widths = {{1, 120}, {2, 200}, {3, 140}};
    for (const auto& [column, width] : widths)
        list_->grid()->setColumnWidth(list_->model()->firstDataColumn() + column, width);
    list_->addButton(tr("添加"), [this] { addEmployee(); });
    list_->addButton(tr("修改"), [this] { changeEmployee(); });
    list_->addButton(tr("删除"), [this] { deleteEmployee(); });
    list_->addButton(tr("返回"), [this] { closeWindow(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    list_->reload();
}

void TFormyggl::addEmployee() {
    TFormxzyg dialog(services_, this);
    dialog.onSaved = [this] { list_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormyggl::changeEmployee() {
    // Without a current row, change and delete do nothing.
    if (!list_->hasCurrent()) return;
    TFormxzyg dialog(services_, this);
    dialog.fill(employeeForEdit(list_->current()));
    dialog.onSaved = [this] { list_->reload(); };
    services_.dialogs.run(dialog);
}

void TFormyggl::deleteEmployee() {
    if (!list_->hasCurrent()) return;
    if (!services_.prompt.ask(deleteRowQuestion())) return;
    // The leading :: selects the free function rather than this member of the same name.
    if (auto out = ::deleteEmployee(services_, list_->current().value("ygxm").toString()); !out.ok())
        services_.prompt.error(out.message());
    // Reloads even after a failed delete.
    list_->reload();
}
