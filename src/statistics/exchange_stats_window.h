#pragma once

#include "core/query_page.h"

// TFormdhtj "兑换查询统计": the points exchanges of a period with the quantity and points spent,
// the report "商品兑换统计报表" and the export.
class TFormdhtj : public MemberListWindow {
    Q_OBJECT
  public:
    explicit TFormdhtj(Services& services, QWidget* parent = nullptr);
};
