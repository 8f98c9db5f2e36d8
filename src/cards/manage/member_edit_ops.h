#pragma once

#include "cards/issue/card_issue_ops.h"

// The member modification window's data: the card row as the shared member form shows it. The
// password fields start empty (only the hash is stored).
Outcome<MemberFields> loadMemberFields(Database& db, const QString& fykh);

// Writes the member details back in one transaction: name and its pinyin, level and its discount
// `fyzk`, scheme and its description `yhfssm`, validity, remark and the "详细信息" fields. The
// password changes only when both password fields are filled and equal, and is removed only when
// `clearPassword` is set. Card number, deposit,
// balance, points and join date are not touched.
Outcome<> updateMember(Services& services, const MemberFields& fields);
