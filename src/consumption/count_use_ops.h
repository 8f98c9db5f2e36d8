#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "core/services.h"
#include "members/counter_member.h"
#include "platform/database.h"
#include "platform/outcome.h"
#include "platform/report.h"

struct Session;

// Count consumption and its reversal: services taken against the uses a member bought in
// advance, recorded as a consumption without money, and the correction that gives uses back.
// The services chosen wait in the item list `fy_xhmxlsb`; the member's uses (`kycs` of his count
// items, `ycs` of his card) move only when the operator confirms, in one transaction with the
// lines and the summary, so that leaving the window or a crash never costs the member a use.

enum class CountDirection { Use, Reversal };

// The member's count items, in purchase order.
Outcome<QList<Row>> countItemsOf(Database& db, const QString& fykh);
// The services chosen so far, in the order they were added.
Outcome<QList<Row>> pendingCountUses(Database& db);

// Adds q uses of a count item to the pending list (one line per service; adding again raises
// its quantity and keeps its first employee). q must be above 0 with at most two decimals, as
// uses are bought; a consumption may not take more than the item's uses left less those already
// pending, except on the walk-in card, whose uses are never counted.
Outcome<Done> addCountUse(Services& services, const CounterMember& member, const QString& service,
                          const QString& quantity, const QString& employee, CountDirection direction);

// Drops one pending service, or all of them (leaving the window without confirming).
Outcome<Done> removeCountUse(Database& db, const QString& service);
Outcome<Done> discardCountUses(Database& db);

struct CountUseResult {
    QString pzhm;    // empty when nothing was pending
    double uses = 0; // the summary's `xhcs`: negative for a reversal
};

// Confirms the pending services under one new "XH" number: the lines, the summary with payment
// mode "次数", the items' and the card's uses (not on the walk-in card), the open appointment
// (finished by a consumption, reopened by a reversal), and the pending list emptied. A
// consumption is refused when an item no longer has the uses pending for it.
Outcome<CountUseResult> confirmCountUse(Services& services, const CounterMember& member,
                                        const QString& remark, const QString& appointment,
                                        CountDirection direction);

// The count receipt "次数消费凭证表": number, card, date, name, uses taken and the uses left
// (the remaining count the counter window showed, less the uses taken).
ReportDocument countUseReceipt(const Session& session, const QString& pzhm, const QString& fykh,
                               const QString& fyxm, const QDate& day, double uses,
                               const QString& remainingShown, const QString& czy);
// The receipt of a confirmed count consumption, from its summary.
Outcome<ReportDocument> countUseReceipt(Services& services, const QString& pzhm,
                                        const QString& remainingShown);
// The receipt of what is pending, for the preview before confirming; it takes no number (it
// shows the one the confirmation would take) and writes nothing.
Outcome<ReportDocument> pendingCountUseReceipt(Services& services, const CounterMember& member,
                                               const QString& remainingShown);
