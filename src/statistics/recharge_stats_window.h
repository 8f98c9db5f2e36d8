#pragma once

#include "core/child_window.h"
#include "statistics/query_page.h"

class DateField;
class QLineEdit;

// TFormfycztj "会员充值查询统计": the deposits of a period with the sums paid and credited, the
// report "会员充值统计报表" and the export.
class TFormfycztj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormfycztj(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return filters_.card; }
    QLineEdit* name() const { return filters_.name; }
    DateField* from() const { return filters_.from; }
    DateField* to() const { return filters_.to; }

  private:
    QueryPage* page_;
    QueryPage::MemberFilters filters_;
};
