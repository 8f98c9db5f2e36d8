#pragma once

#include "core/child_window.h"
#include "statistics/query_page.h"

class DateField;
class QComboBox;
class QLineEdit;

// TFormfyqktj "会员情况统计": member cards by card number, name, join date, offer scheme and
// hobby, with the report "会员卡统计报表".
class TFormfyqktj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormfyqktj(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return filters_.card; }
    QLineEdit* name() const { return filters_.name; }
    DateField* from() const { return filters_.from; }
    DateField* to() const { return filters_.to; }
    QComboBox* scheme() const { return scheme_; }
    QLineEdit* hobby() const { return hobby_; }

  private:
    QueryPage* page_;
    QueryPage::MemberFilters filters_;
    QComboBox* scheme_;
    QLineEdit* hobby_;
};
