#pragma once

#include <QString>

// The member as a counter window shows him when a consumption is entered, settled or counted:
// the card and the fields its records copy.
struct CounterMember {
    QString fykh;
    QString fyxm;
    QString fydj;
    QString yhfs;
    QString cphm;
    QString ppxh;
};
