#pragma once

#include "core/query_page.h"

class QComboBox;
class QLineEdit;

// TFormfyqktj "会员情况统计": member cards by card number, name, join date, offer scheme and
// hobby, with the report "会员卡统计报表".
class TFormfyqktj : public MemberListWindow {
    Q_OBJECT
  public:
    explicit TFormfyqktj(Services& services, QWidget* parent = nullptr);

    QComboBox* scheme() const { return scheme_; }
    QLineEdit* hobby() const { return hobby_; }

  private:
    QComboBox* scheme_;
    QLineEdit* hobby_;
};
