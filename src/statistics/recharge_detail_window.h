#pragma once

#include "core/query_page.h"

// TFormczmx "充值明细查询": how the deposits of a period were paid, with their total.
class TFormczmx : public MemberListWindow {
    Q_OBJECT
  public:
    explicit TFormczmx(Services& services, QWidget* parent = nullptr);
};
