#pragma once

#include <QStringList>

#include "core/rows_model.h"
#include "support/test_world.h"

// A member card with only what the reminders read: number, name, birthday and balance.
inline void addMember(TestWorld& w, const QString& fykh, const QString& csrq, double kxhje = 1000) {
    w.db.exec("insert into fy_khkhb(fykh,fyxm,pyzjh,fydj,yhfs,kxhje,csrq,lxdh,lxdz,drq) "
              "values(:fykh,:fyxm,'hy','普通卡','无优惠',:kxhje,:csrq,:lxdh,'幸福路1号',:drq)",
              {{":fykh", fykh},
               {":fyxm", "会员" + fykh},
               {":kxhje", kxhje},
               {":csrq", csrq},
               {":lxdh", "1390000" + fykh},
               {":drq", QDate(2024, 1, 2)}});
}

inline QStringList column(const QList<Row>& rows, const QString& field) {
    QStringList out;
    for (const Row& r : rows)
        out << r.value(field).toString();
    return out;
}

// The rows of a grid reading its rows a page at a time, all of them, in order.
inline QList<Row> rowsOf(const RowsModel& model) {
    QList<Row> out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.rowAt(r);
    return out;
}

inline void setToday(TestWorld& w, const QDate& day) {
    w.clock.set(QDateTime(day, QTime(9, 30, 0)));
}
