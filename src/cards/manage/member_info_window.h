#pragma once

#include <QDialog>

#include "platform/database.h"

class QLineEdit;

// TFormfykxx "会员信息查询": the current card's details and balance, read-only.
class TFormfykxx : public QDialog {
    Q_OBJECT
  public:
    explicit TFormfykxx(const Row& card, QWidget* parent = nullptr);

    QString fieldText(const QString& column) const;
};
