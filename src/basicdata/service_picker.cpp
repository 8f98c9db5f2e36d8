#include "basicdata/service_picker.h"

#include "basicdata/grid_panel.h"
#include "basicdata/package_ops.h"

#include "core/grid.h"
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Modal picker over serviceItems, showing service names with their pinyin codes. Both buttons, a
// double click and Enter all just close the dialog. The accessors read the grid's current row
// afterwards, so the opener learns the choice after exec returns. category reads sslb from that
// same row.
TFormcsfwmx::TFormcsfwmx(Services& services, QWidget* parent) : QDialog(parent) {
    setObjectName("TFormcsfwmx");
    setWindowTitle(tr("次数项目"));
    setModal(true);
    list_ = new GridPanel(
        services.prompt, QString(), {{"spmc", tr("服务名称")}, {"pyzjh", tr("拼音助记符")}},
        [&db = services.db] { return serviceItems(db); }, this, false);
    list_->addButton(tr("确定"), [this] { accept(); });
    list_->addButton(tr("返回"), [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    connect(list_->grid(), &QTableView::doubleClicked, this, [this] { accept(); });
    chooseOnEnter(list_->grid(), [this] { accept(); });
    resize(360, 420);
    list_->reload();
}

void TFormcsfwmx::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the grid on each show so that arrow keys and Enter work without a click first.
    list_->grid()->setFocus();
}

bool TFormcsfwmx::hasService() const {
    return list_->hasCurrent();
}
QString TFormcsfwmx::serviceName() const {
    return list_->current().value("spmc").toString();
}
QString TFormcsfwmx::category() const {
    return list_->current().value("sslb").toString();
}
Row TFormcsfwmx::currentRow() const {
    return list_->current();
}
void TFormcsfwmx::setCurrentRow(int row) {
    list_->setCurrentIndex(row);
}
QTableView* TFormcsfwmx::grid() const {
    return list_->grid();
}
