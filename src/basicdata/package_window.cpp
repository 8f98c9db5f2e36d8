/*
 * Edits packages line by line. The upper form collects package name, service, uses and amount, and
 * save adds one line and reselects its package in the name grid. The name grid drives the lines
 * grid through currentChanged, and the lines loader reads the name grid's current row each time.
 * Fields are created as named children and found again by name, so names passed to field() and
 * carried back in refusals must match those given to addField.
 */
#include "basicdata/package_window.h"

#include "basicdata/package_ops.h"
#include "basicdata/service_picker.h"
#include "core/key_filter.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QLineEdit* TFormtcb::addField(const QString& name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    return e;
}

// findChild searches every descendant by object name, so these four names must not be reused by
// another line edit in the window.
QLineEdit* TFormtcb::field(const QString& name) const {
    return findChild<QLineEdit*>(name);
}

TFormtcb::TFormtcb(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormtcb", tr("套餐设置"), parent) {
    QLineEdit* tcmc = addField("tcmc");
    QLineEdit* fwxm = addField("fwxm");
    QLineEdit* kycs = addField("kycs");
    QLineEdit* jfje = addField("jfje");
    tcmc->setMaxLength(100);
    fwxm->setMaxLength(100);
    installKeyFilter(kycs, KeyFilter::Decimal);
    installKeyFilter(jfje, KeyFilter::Decimal);
    // The picker button never takes focus, so clicking it leaves the focus in the service field
    // and the event filter does not hide the button before the click lands.
    pick_ = new QPushButton(tr(">>>"), this);
    pick_->setFixedWidth(40);
    pick_->setFocusPolicy(Qt::NoFocus);
    pick_->hide();

    auto* input = new QGroupBox(this);
    auto* form = new QFormLayout(input);
    form->addRow(tr("套餐名称"), tcmc);
    auto* serviceRow = new QHBoxLayout;
    serviceRow->addWidget(fwxm);
    serviceRow->addWidget(pick_);
    form->addRow(tr("服务项目名称"), serviceRow);
    form->addRow(tr("可用次数"), kycs);
    form->addRow(tr("金额"), jfje);
    auto* hint = new QLabel(tr("提示：套餐里的服务项目名称所属类别为：服务类！"), input);
    hint->setStyleSheet("color: red");
    form->addRow(hint);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(tr("保存"), input);
    auto* back = new QPushButton(tr("返回"), input);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(back);
    form->addRow(buttons);

    names_ = new GridPanel(
        services_.prompt, tr("套餐名称"), {{"tcmc", tr("套餐名称")}},
        [this] { return packageNameRows(services_.db); }, this);
    names_->addButton(tr("删除套餐"), [this] { deletePackage(); });
    lines_ = new GridPanel(
        services_.prompt, tr("套餐明细"),
        {{"tcmc", tr("套餐名称")},
         {"fwxm", tr("服务项目名称")},
         {"kycs", tr("可用次数")},
         {"jfje", tr("金额")}},
        [this] { return packageLineRows(services_.db, names_->current().value("tcmc").toString()); }, this);
    lines_->addButton(tr("删除一条明细"), [this] { deleteLine(); });

    auto* lists = new QHBoxLayout;
    lists->addWidget(names_, 1);
    lists->addWidget(lines_, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addLayout(lists, 1);

    // Return in each field moves the cursor to the next one, from package name down to amount.
    connect(tcmc, &QLineEdit::returnPressed, fwxm, [fwxm] { fwxm->setFocus(); });
    connect(fwxm, &QLineEdit::returnPressed, kycs, [kycs] { kycs->setFocus(); });
    connect(kycs, &QLineEdit::returnPressed, jfje, [jfje] { jfje->setFocus(); });
    connect(fwxm, &QLineEdit::textEdited, this, [this] { chosenCategory_.clear(); });
    connect(pick_, &QPushButton::clicked, this, &TFormtcb::pickService);
    connect(saveButton, &QPushButton::clicked, this, &TFormtcb::save);
    connect(back, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    connect(names_, &GridPanel::currentChanged, lines_, [this] { lines_->reload(); });
    fwxm->installEventFilter(this);

    names_->reload();
}

bool TFormtcb::eventFilter(QObject* watched, QEvent* event) {
    // The picker button shows beside the service field only while that field has the focus.
    if (watched == field("fwxm")) {
        if (event->type() == QEvent::FocusIn) pick_->show();
        if (event->type() == QEvent::FocusOut) pick_->hide();
    }
    return ChildWindow::eventFilter(watched, event);
}

void TFormtcb::pickService() {
    TFormcsfwmx picker(services_, this);
    services_.dialogs.run(picker);
    // Closing the picker without a choice leaves the service field as it was.
    if (!picker.hasService()) return;
    field("fwxm")->setText(picker.serviceName());
    chosenCategory_ = picker.category();
    field("fwxm")->setFocus();
}

void TFormtcb::save() {
    const PackageLineRequest request{field("tcmc")->text(), field("fwxm")->text(), field("kycs")->text(),
                                     field("jfje")->text()};
    const auto out = savePackageLine(services_.db, request);
    if (!out.ok()) {
        services_.prompt.warn(out.message());
        // The refusal names the field at fault, so the cursor is put back there for correction.
        if (QLineEdit* f = field(out.field())) f->setFocus();
        return;
    }
    // Reselects the saved package so it stays current in the list. The package name field is not
    // cleared, so the next line joins the same package.
    names_->reloadAt("tcmc", request.tcmc);
    for (const char* name : {"fwxm", "kycs", "jfje"})
        field(name)->clear();
    chosenCategory_.clear();
    field("fwxm")->setFocus();
}

void TFormtcb::deletePackage() {
    if (!names_->hasCurrent()) return;
    const QString tcmc = names_->current().value("tcmc").toString();
    if (!services_.prompt.ask(deletePackageQuestion(tcmc))) return;
    const auto out = ::deletePackage(services_.db, tcmc);
    if (!out.ok()) services_.prompt.error(out.message());
    // Every line of the package is gone, so the name list reloads and the cursor goes back to its
    // first row.
    names_->reload();
}

void TFormtcb::deleteLine() {
    if (!lines_->hasCurrent()) return;
    const Row line = lines_->current();
    const QString tcmc = line.value("tcmc").toString();
    const QString fwxm = line.value("fwxm").toString();
    // The question names only the service, yet deletePackageLine removes every line of that
    // service in the package.
    if (!services_.prompt.ask(deletePackageLineQuestion(fwxm))) return;
    const auto out = deletePackageLine(services_.db, tcmc, fwxm);
    if (!out.ok()) services_.prompt.error(out.message());
    // A package whose last line went leaves the name list too.
    names_->reloadAt("tcmc", tcmc);
}
