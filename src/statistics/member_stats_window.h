#pragma once

#include "core/child_window.h"

class DateField;
class QComboBox;
class QLineEdit;
class QueryPage;

// TFormfyqktj "会员情况统计": member cards by card number, name, join date, offer scheme and
// hobby, with the report "会员卡统计报表".
class TFormfyqktj : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormfyqktj(Services& services, QWidget* parent = nullptr);

    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return card_; }
    QLineEdit* name() const { return name_; }
    DateField* from() const { return from_; }
    DateField* to() const { return to_; }
    QComboBox* scheme() const { return scheme_; }
    QLineEdit* hobby() const { return hobby_; }

  private:
    QueryPage* page_;
    QLineEdit* card_;
    QLineEdit* name_;
    DateField* from_;
    DateField* to_;
    QComboBox* scheme_;
    QLineEdit* hobby_;
};
