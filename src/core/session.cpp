/*
 * Copies the shop parameters from `fy_qtcsb` into the Session and mirrors the two points values
 * into Settings as text.
 */
#include "core/session.h"

#include "core/money.h"
#include "core/settings.h"
#include "platform/database.h"

void reloadParameters(Database& db, Session& session, Settings& settings) {
    // Only the first row returned is read. With no row, the session keeps its current values, and
    // the settings are still mirrored from them.
    if (auto r = db.row("select * from fy_qtcsb ")) {
        session.receiptLeftMargin = r->value("dleft").toInt();
        session.receiptCopies = r->value("dyfs").toInt();
        session.shopName = r->value("strgsmc").toString();
        session.shopAddress = r->value("strgsdz").toString();
        session.shopPhone = r->value("strgsdh").toString();
        session.shopExtra = r->value("strqtxx").toString();
        session.lowBalanceThreshold = r->value("dyetx").toDouble();
        session.moneyPerPoint = r->value("dxhjezjf").toDouble();
        session.carryOver = r->value("strkz").toString();
    }
    settings.strjfz = shortestText(session.moneyPerPoint);
    // Only the exact text '是' gives "1"; any other value, including empty, gives "0".
    settings.stryjezjf = session.carryOver == QStringLiteral("是") ? "1" : "0";
}
