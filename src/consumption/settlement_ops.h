#pragma once

#include <QString>
#include <optional>

#include "core/services.h"
#include "members/counter_member.h"
#include "payment/payment.h"
#include "platform/outcome.h"

// Settling a money consumption and its reversal. Each is one transaction: the payment record,
// the lines of the item list under one "XH" number, the summary, the card (balance, points,
// remainder, accumulated consumption), stock, the consumption-to-cash offer, the walk-in card's
// reset and the appointment all land together or not at all.

struct SettlementRequest {
    CounterMember member; // as the item window showed him when the checkout was confirmed
    Payment payment;
    QString remark;      // "消费备注" / "冲正备注"
    QString appointment; // the current appointment number, empty for none
};

struct SettlementResult {
    QString pzhm;
    double balanceBefore = 0;
    double balanceAfter = 0;
    double points = 0;    // earned (negative for a reversal)
    double converted = 0; // balance added by the consumption-to-cash offer
};

// The checkout: refuses a stored-value payment the balance does not cover.
Outcome<SettlementResult> settleCheckout(Services& services, const SettlementRequest& request);
// The reversal: the lines and every amount negated, money back the way it was paid, goods back
// into stock, points and accumulated consumption taken back.
Outcome<SettlementResult> settleReversal(Services& services, const SettlementRequest& request);

// Points for an amount A: with the card's remainder R0 and N money per point, S = round(R0) ±
// round(A) (halves to even); with carry-over the points are S div N, otherwise ±round(A) div N;
// the new remainder is S mod N, division truncating toward zero. Nothing when N is not a whole
// number of at least 1: then no points move and the remainder stays.
struct PointsMove {
    long long points = 0;
    long long remainder = 0;
};
std::optional<PointsMove> pointsFor(double amount, double remainder, double moneyPerPoint, bool carryOver,
                                    bool reversal);

// Consumption-to-cash: every threshold of accumulated consumption becomes `zhje` of balance.
// Nothing when the threshold rounds to 0 or below, or fewer than one threshold has accrued
// (accumulated consumption may be negative after reversals).
struct Conversion {
    double cash = 0;
    long long remainder = 0;
};
std::optional<Conversion> conversionFor(double accumulated, double threshold, double cashPerThreshold);
