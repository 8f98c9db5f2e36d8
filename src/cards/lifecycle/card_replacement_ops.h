#pragma once

#include <QString>

#include "core/services.h"
#include "members/card_list_ops.h"
#include "platform/outcome.h"

// Replacement of a lost card: the member's card row carries on under a new number with a new
// password, and everything that names the card goes with it.

struct CardReplacement {
    QString oldFykh;
    QString oldPassword;
    QString newFykh;
    QString newPassword;
    QString confirmation;
};

// Field names of the refusals, for the window's focus.
namespace replacement_field {
inline constexpr const char* kOldCard = "oldFykh";
inline constexpr const char* kOldPassword = "oldPassword";
inline constexpr const char* kNewCard = "newFykh";
inline constexpr const char* kNewPassword = "newPassword";
} // namespace replacement_field

// Checks the fields, that the new number is free, that the old card is reported lost and that
// its password is right (`check` knows the card the window was opened on), then in one
// transaction: writes the replacement record `fy_hkb`, renames the card and sets its password,
// moves its count items (merged by service into any the new number already has), reminders and
// open appointments to the new number, and gives the new number a loss record that is not lost.
// Returns the new number.
Outcome<QString> replaceCard(Services& services, const MemberPasswordCheck& check,
                             const CardReplacement& request);
