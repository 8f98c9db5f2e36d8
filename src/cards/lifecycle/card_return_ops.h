#pragma once

#include <QString>
#include <optional>

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// Card return: the member is paid out the card's stored-value balance and the card is removed.

// The card behind a number and password, for the return window's name and balance; nothing when
// the password is not the card's or the card does not exist.
Outcome<std::optional<Row>> cardForReturn(Database& db, const QString& fykh, const QString& password);

struct CardReturnRequest {
    QString fykh;
    QString password;
};

// What the operator is asked to confirm: the card and the refund, its whole stored-value balance.
struct CheckedCardReturn {
    QString fykh;
    QString fyxm;
    double refund = 0;
    QString passwordHash; // the stored hash the typed password was verified against
};

// The checks before the question, in order: card number, card and password, loss.
Outcome<CheckedCardReturn> checkCardReturn(Services& services, const CardReturnRequest& request);

// After the operator confirmed, in one transaction: the return record `fy_tkb` with the balance as
// it is at that moment, then the card's loss record, count items and reminders deleted, its open
// appointments closed, and the card itself deleted. Deposits, payments and consumptions stay.
// Returns the amount refunded.
Outcome<double> returnCard(Services& services, const CheckedCardReturn& checked);

// "退卡查询": the returns made between the two typed dates, both days included.
Outcome<QList<Row>> cardReturns(Database& db, const QString& from, const QString& to);
