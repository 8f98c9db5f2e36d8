#pragma once

#include "core/rows_model.h"
#include "platform/database.h"
#include "platform/password_hash.h"
#include "platform/sms_device.h"

#include <QStringList>
#include <QVariant>
#include <functional>

// A card row with just the columns the card list, its exports and its look-ups read.
struct TestCard {
    TestCard(QString fykh, QString fyxm, QVariant csrq = {}, QVariant lxdh = {}, double fyjf = 0,
             QVariant fymm = hashPassword(QString()), QVariant cphm = {}, QString pyzjh = {})
        : fykh(std::move(fykh)), fyxm(std::move(fyxm)), csrq(std::move(csrq)), lxdh(std::move(lxdh)),
          fyjf(fyjf), fymm(std::move(fymm)), cphm(std::move(cphm)), pyzjh(std::move(pyzjh)) {}
    QString fykh;
    QString fyxm;
    QVariant csrq;
    QVariant lxdh;
    double fyjf;
    QVariant fymm;
    QVariant cphm;
    QString pyzjh;
};

inline void insertCard(Database& db, const TestCard& c) {
    db.exec("insert into fy_khkhb(fykh,fyxm,pyzjh,fymm,fydj,csrq,lxdh,cphm,fyjf,kxhje,ljxhje,ycs) "
            "values(:fykh,:fyxm,:pyzjh,:fymm,'普通卡',:csrq,:lxdh,:cphm,:fyjf,0,0,0)",
            {{":fykh", c.fykh},
             {":fyxm", c.fyxm},
             {":pyzjh", c.pyzjh},
             {":fymm", c.fymm},
             {":csrq", c.csrq},
             {":lxdh", c.lxdh},
             {":cphm", c.cphm},
             {":fyjf", c.fyjf}});
}

inline QStringList cardNumbers(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows)
        out << r.value("fykh").toString();
    return out;
}

// The card numbers a paged model shows, read row by row as a view would.
inline QStringList cardNumbers(const RowsModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.rowAt(r).value("fykh").toString();
    return out;
}

// Every card number a list statement yields, through the model a grid would use.
inline QStringList cardNumbers(Database& db, const PagedQuery& query) {
    QueryModel model(db, {});
    const auto counted = model.setQuery(query);
    if (!counted) return {"<" + counted.message() + ">"};
    return cardNumbers(model);
}

// A modem that is always there: accepts every phone but those listed in `refused`.
struct FakeSmsDevice : SmsDevice {
    SmsConnection connect(const QString&) override { return {true, "FAKE", {}}; }
    bool isConnected() const override { return true; }
    bool send(const QString& phone, const QString& text) override {
        sent << phone;
        texts << text;
        if (onSend) onSend();
        return !refused.contains(phone);
    }
    QStringList refused;
    QStringList sent;
    QStringList texts;
    std::function<void()> onSend;
};
