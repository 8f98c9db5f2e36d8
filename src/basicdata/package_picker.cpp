/*
 * Picks a package from two linked grids shown without row numbers. A change of the current package
 * name reloads the lines grid through currentChanged. The lines loader reads the name grid's
 * current package each time it runs. lines() queries the database again for that package rather
 * than reusing the rows on screen.
 */
#include "basicdata/package_picker.h"

#include "basicdata/grid_panel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormxztc::TFormxztc(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("TFormxztc");
    setWindowTitle(tr("选择套餐"));
    setModal(true);
    names_ = new GridPanel(
        services_.prompt, QString(), {{"tcmc", tr("套餐名称")}},
        [&db = services.db] { return packageNameRows(db); }, this, false);
    lines_ = new GridPanel(
        services_.prompt, QString(),
        {{"tcmc", tr("套餐名称")}, {"fwxm", tr("服务项目")}, {"kycs", tr("可用次数")}, {"jfje", tr("金额")}},
        [this] { return packageLineRows(services_.db, packageName()); }, this, false);
    lines_->addButton(tr("选择"), [this] { accept(); });
    lines_->addButton(tr("取消"), [this] { reject(); });
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(names_, 1);
    layout->addWidget(lines_, 3);
    connect(names_, &GridPanel::currentChanged, lines_, [this] { lines_->reload(); });
    resize(640, 360);
    names_->reload();
}

bool TFormxztc::hasPackage() const {
    return names_->hasCurrent();
}
QString TFormxztc::packageName() const {
    return names_->current().value("tcmc").toString();
}
Outcome<QList<PackageLine>> TFormxztc::lines() const {
    return packageLines(services_.db, packageName());
}
bool TFormxztc::selectPackage(const QString& tcmc) {
    return names_->moveTo("tcmc", tcmc);
}
QTableView* TFormxztc::nameGrid() const {
    return names_->grid();
}
QTableView* TFormxztc::lineGrid() const {
    return lines_->grid();
}

// Reads the rows already loaded into the model, so no query runs and the list reflects the last
// reload.
QStringList TFormxztc::names() const {
    QStringList out;
    for (const Row& r : names_->model()->rows())
        out << r.value("tcmc").toString();
    return out;
}
