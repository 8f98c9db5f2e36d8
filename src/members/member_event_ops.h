#pragma once

#include <QStringList>

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// A member's dated event `fy_fydqtsxmb`, one per member and event name.
struct MemberEvent {
    QString fykh;
    QString fyxm;
    QString sjmc;
    QString dqrq; // "yyyy-mm-dd" as in the date field
    QString bzsm;
};

enum class EventSaved { Added, Changed };

// Saves by name: an event of the same name for the member gets the new date and remark, otherwise
// a row is added; a new event name joins the list `fy_tsb` offered to every member. A new event
// starts unacknowledged (`sfcl` "否"), and so does one whose due date moves.
// Refusals name the field: "fykh", "sjmc", "dqrq".
Outcome<EventSaved> saveMemberEvent(Services& services, const MemberEvent& event);

// The member's events in entry order, as the events pages list them.
Outcome<QList<Row>> memberEventRows(Database& db, const QString& fykh);

// The event names offered in the dialog, in entry order.
Outcome<QStringList> eventNames(Database& db);

// The member's due reminders `fy_fydqtsxmb`, in entry order (throws DbError).
QList<Row> memberEvents(Database& db, const QString& fykh);
Outcome<> deleteMemberEvent(Database& db, qlonglong iid);
