#pragma once

#include "core/child_window.h"
#include "statistics/query_page.h"

class DateField;
class QLineEdit;

// TFormczmx "充值明细查询": how the deposits of a period were paid, with their total.
class TFormczmx : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormczmx(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return filters_.card; }
    QLineEdit* name() const { return filters_.name; }
    DateField* from() const { return filters_.from; }
    DateField* to() const { return filters_.to; }

  private:
    QueryPage* page_;
    QueryPage::MemberFilters filters_;
};
