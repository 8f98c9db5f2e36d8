#pragma once

#include <QDialog>

class QLineEdit;

// TFormxgxm "修改操作员姓名": "确定" answers yes, "取消" no.
class TFormxgxm : public QDialog {
    Q_OBJECT
  public:
    explicit TFormxgxm(const QString& name, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QString name() const;

  private:
    QLineEdit* field_;
};
