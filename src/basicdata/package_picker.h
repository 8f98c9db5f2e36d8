#pragma once

#include <QDialog>

#include "basicdata/package_ops.h"
#include "core/services.h"

class GridPanel;
class QTableView;

// TFormxztc "选择套餐": the package names, and the lines of the current one. "选择" closes it
// with Accepted, "取消" with Rejected; on Accepted the opener takes packageName() and lines().
//
//     TFormxztc picker(services, this);
//     if (picker.exec() == QDialog::Accepted && picker.hasPackage())
//         if (const auto lines = picker.lines(); lines.ok())
//             for (const PackageLine& l : lines.value()) add(l.fwxm, l.kycs, l.jfje);
class TFormxztc : public QDialog {
    Q_OBJECT
  public:
    explicit TFormxztc(Services& services, QWidget* parent = nullptr);

    bool hasPackage() const;
    QString packageName() const;
    Outcome<QList<PackageLine>> lines() const;
    bool selectPackage(const QString& tcmc);
    QStringList names() const;
    QTableView* nameGrid() const;
    QTableView* lineGrid() const;

  private:
    Services& services_;
    GridPanel* names_;
    GridPanel* lines_;
};
