#pragma once

#include "core/child_window.h"

class DateField;
class QLineEdit;
class QueryPage;

// TFormdhtj "兑换查询统计": the points exchanges of a period with the quantity and points spent,
// the report "商品兑换统计报表" and the export.
class TFormdhtj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormdhtj(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return card_; }
    DateField* from() const { return from_; }
    DateField* to() const { return to_; }

  private:
    QueryPage* page_;
    QLineEdit* card_;
    DateField* from_;
    DateField* to_;
};
