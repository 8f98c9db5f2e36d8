#pragma once

#include "core/child_window.h"
#include "statistics/query_page.h"

class DateField;
class QLineEdit;

// TFormzhjecx "累计消费金额转现金信息": the conversions of accumulated consumption into balance,
// for a card number prefix and a period, with the total credited.
class TFormzhjecx : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormzhjecx(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return filters_.card; }
    DateField* from() const { return filters_.from; }
    DateField* to() const { return filters_.to; }

  private:
    QueryPage* page_;
    QueryPage::MemberFilters filters_;
};
