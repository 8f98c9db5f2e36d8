#pragma once

#include "core/child_window.h"

class DateField;
class QLineEdit;
class QueryPage;

// TFormzhjecx "累计消费金额转现金信息": the conversions of accumulated consumption into balance,
// for a card number prefix and a period, with the total credited.
class TFormzhjecx : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormzhjecx(Services& services, QWidget* parent = nullptr);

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
