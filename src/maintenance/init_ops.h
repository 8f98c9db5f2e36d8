#pragma once

#include <QString>

#include "core/services.h"
#include "platform/outcome.h"

// The groups of business data that initialization can clear, in the order they are offered.
struct InitChoice {
    bool cards = false;       // "清空会员卡信息表"
    bool deposits = false;    // "清空会员充值信息表"
    bool consumption = false; // "清空消费数据表", up to `upTo`
    bool categories = false;  // "清空商品类别表"
    bool goods = false;       // "清空库存信息表"
    bool returns = false;     // "清空退卡表"
    bool stockIn = false;     // "清空商品进退货表"
    bool countItems = false;  // "清空次数项目定义表"
    bool reminders = false;   // "清空消费后提醒表"
    QString upTo;             // the typed date of the consumption group, "yyyy-mm-dd"

    bool any() const;
};

// The checks before the question: something ticked, and a real date when consumption is cleared.
Outcome<Done> checkInit(const InitChoice& choice);

// Clears every ticked group in one transaction: a failure part-way changes nothing. The system rows
// (walk-in card and its loss record, the categories "服务类" and "产品类") stay.
Outcome<Done> initializeData(Services& services, const InitChoice& choice);
