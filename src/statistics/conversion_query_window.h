#pragma once

#include "core/query_page.h"

// TFormzhjecx "累计消费金额转现金信息": the conversions of accumulated consumption into balance,
// for a card number prefix and a period, with the total credited.
class TFormzhjecx : public MemberListWindow {
    Q_OBJECT
  public:
    explicit TFormzhjecx(Services& services, QWidget* parent = nullptr);
};
