#pragma once

#include "core/query_page.h"

// TFormfycztj "会员充值查询统计": the deposits of a period with the sums paid and credited, the
// report "会员充值统计报表" and the export.
class TFormfycztj : public MemberListWindow {
    Q_OBJECT
  public:
    explicit TFormfycztj(Services& services, QWidget* parent = nullptr);
};
