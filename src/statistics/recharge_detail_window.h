#pragma once

#include "core/child_window.h"

class DateField;
class QLineEdit;
class QueryPage;

// TFormczmx "充值明细查询": how the deposits of a period were paid, with their total.
class TFormczmx : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormczmx(Services& services, QWidget* parent = nullptr);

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
