#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include "core/rows_model.h"
#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// Appointments `x_yyb`: booked by card number (which need not belong to a card), open (`sfjs`
// "否") until the consumption serving them closes them.

// "查询" of TFormyygl. Empty fields add no condition; the state is "所有", "是" or "否".
struct AppointmentFilter {
    QString card;
    QString name;
    QString from; // typed "yyyy-mm-dd"
    QString to;
    QString state = QStringLiteral("所有");
};
// The appointments in time order, for a grid that reads them a page at a time. A date that is not a
// date is refused (field "from" or "to").
Outcome<PagedQuery> listAppointments(const AppointmentFilter& filter);

// What TFormxzyy holds.
struct Appointment {
    QString khkh;
    QString khmc;
    QString tell;
    QString addr;
    QString date; // typed "yyyy-mm-dd"
    QTime time;
    QString jsxm;
    QString sfjs;
};

// Checks a new or changed appointment. Refusals name the field: "date", "khkh", "sfjs", "time",
// or the column of a text that is too long.
Outcome<> checkAppointment(const Appointment& a);

// Books a new appointment; its "YY" number is taken inside the same transaction and returned.
Outcome<QString> addAppointment(Services& services, const Appointment& a);
// Changes the appointment opened for change (by its row), keeping its number. Refused when the
// row is gone.
Outcome<> changeAppointment(Services& services, qlonglong iid, const Appointment& a);
Outcome<> deleteAppointment(Database& db, qlonglong iid);

// The fields of an appointment row as the dialog shows them.
Appointment appointmentFromRow(const Row& row);

QList<GridColumn> appointmentListColumns();
