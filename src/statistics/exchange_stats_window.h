#pragma once

#include "core/child_window.h"
#include "statistics/query_page.h"

class DateField;
class QLineEdit;

// TFormdhtj "兑换查询统计": the points exchanges of a period with the quantity and points spent,
// the report "商品兑换统计报表" and the export.
class TFormdhtj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormdhtj(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return filters_.card; }
    DateField* from() const { return filters_.from; }
    DateField* to() const { return filters_.to; }

  private:
    QueryPage* page_;
    QueryPage::MemberFilters filters_;
};
