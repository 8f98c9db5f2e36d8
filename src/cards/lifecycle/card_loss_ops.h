#pragma once

#include <QString>
#include <optional>

#include "core/services.h"
#include "members/card_list_ops.h"
#include "platform/database.h"
#include "platform/outcome.h"

// Loss report and loss cancel of a member card, and what the other card operations ask of the
// loss record `fy_gsb` (one row per card, `gsbz` "是" while the card is reported lost).

// The walk-in card stands for customers without a card: it cannot be lost, replaced or returned.
// The refusal "系统默认数据,不能修改！" for it, nothing for any other number.
std::optional<Refusal> walkInCardRefusal(const QString& fykh, const QString& field = {});

// Whether the card is reported lost. A card without a loss record is not lost.
Outcome<bool> isCardLost(Database& db, const QString& fykh);

// What the operator typed in the loss and loss cancel windows. `check` knows the card the window
// was opened on, which needs no password; any other card number must come with its password.
struct LossRequest {
    QString fykh;
    QString password;
};

// "挂失": the card is marked lost with today's date. A card already lost is reported again with
// today's date; a card without a loss record gets one.
Outcome<> reportCardLost(Services& services, const MemberPasswordCheck& check, const LossRequest& request);

// "解挂失": the card is no longer lost and its loss date is cleared.
Outcome<> cancelCardLoss(Services& services, const MemberPasswordCheck& check, const LossRequest& request);
