#pragma once

#include <QStringList>

#include "core/rows_model.h"
#include "platform/database.h"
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

// A member event as the event dialog writes it: unacknowledged unless told.
inline void addEvent(TestWorld& w, const QString& fykh, const QString& sjmc, const QDate& dqrq,
                     const QString& sfcl = QStringLiteral("否")) {
    w.db.exec(
        "insert into fy_fydqtsxmb(fykh,fyxm,sjmc,dqrq,bzsm,sfcl) values(:fykh,:fyxm,:sjmc,:dqrq,'',:sfcl)",
        {{":fykh", fykh}, {":fyxm", "会员" + fykh}, {":sjmc", sjmc}, {":dqrq", dqrq}, {":sfcl", sfcl}});
}

// More of today's birthdays and due events than a grid page holds, written in a scrambled card
// order among rows that are not due, and the lists they make in the order shown: card numbers, and
// "card event" with a card's events in the order they were written (not their names' order), the
// first card having three so that a page ends inside a card.
struct DayLists {
    QStringList birthdays;
    QStringList events;
};

inline DayLists writeDayLists(TestWorld& w) {
    const int members = QueryModel::kPageSize + 44;
    const int eventCards = 140;
    const auto card = [](int i, int count) {
        return QString("7%1").arg((i * 97) % count, 4, 10, QChar('0'));
    };
    const QDate today = w.clock.today();
    DayLists lists;
    Transaction tx(w.db);
    for (int i = 0; i < members; ++i) {
        addMember(w, card(i, members), "03-05");
        lists.birthdays << card(i, members);
        if (i % 20 == 0) addMember(w, "6" + card(i, members).mid(1), i % 40 ? "03-04" : "03-06");
    }
    // Each card's events are written in turns, so a card's rows are not next to each other.
    const QStringList names{"疗程到期", "护理回访", "术后复查"};
    for (int turn = 0; turn < names.size(); ++turn) {
        for (int i = 0; i < eventCards; ++i) {
            const QString fykh = card(i, eventCards);
            if (turn < 2 || fykh == card(0, eventCards)) addEvent(w, fykh, names[turn], today.addDays(-turn));
        }
    }
    for (int i = 0; i < eventCards; i += 10) {
        addEvent(w, card(i, eventCards), "生日", today.addDays(1));
        addEvent(w, card(i, eventCards), "复诊", today.addDays(-3), "是");
    }
    tx.commit();
    lists.birthdays.sort();
    for (int i = 0; i < eventCards; ++i) {
        const QString fykh = QString("7%1").arg(i, 4, 10, QChar('0'));
        for (int turn = 0; turn < (i == 0 ? 3 : 2); ++turn)
            lists.events << fykh + " " + names[turn];
    }
    return lists;
}
