#pragma once

#include "core/child_window.h"

class DateField;
class QLineEdit;
class QueryPage;

// TFormfycztj "会员充值查询统计": the deposits of a period with the sums paid and credited, the
// report "会员充值统计报表" and the export.
class TFormfycztj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormfycztj(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return card_; }
    QLineEdit* name() const { return name_; }
    DateField* from() const { return from_; }
    DateField* to() const { return to_; }

  private:
    QueryPage* page_;
    QLineEdit* card_;
    QLineEdit* name_;
    DateField* from_;
    DateField* to_;
};
