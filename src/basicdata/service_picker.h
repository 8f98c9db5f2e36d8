#pragma once

#include <QDialog>

#include "core/services.h"
#include "platform/database.h"

class GridPanel;
class QTableView;

// TFormcsfwmx "次数项目": lists the items of the category "服务类". Every way of closing it
// ("确定", "返回", double click, Enter) just closes it; the opener then reads the current row,
// so closing with "返回" still hands over the current service.
//
//     TFormcsfwmx picker(services, this);
//     picker.exec();
//     if (picker.hasService()) use(picker.serviceName(), picker.category());
class TFormcsfwmx : public QDialog {
    Q_OBJECT
  public:
    explicit TFormcsfwmx(Services& services, QWidget* parent = nullptr);

    bool hasService() const;
    QString serviceName() const; // spmc of the current row, empty when the list is empty
    QString category() const;    // sslb of the current row
    Row currentRow() const;
    void setCurrentRow(int row);
    QTableView* grid() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    GridPanel* list_;
};
