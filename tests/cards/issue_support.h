/*
 * Shared fixtures for the card issue tests: a demo member and a cash payment to issue with, a
 * helper that adds a pending count item through saveCountItem, and a count of every row an issue
 * writes for one card.
 */
#pragma once

#include <gtest/gtest.h>

#include "cards/issue/card_issue_ops.h"
#include "cards/issue/count_item_ops.h"
#include "support/test_world.h"

// A new member on the demo levels and schemes: 金卡, 充值送两成, deposit 1000 spendable 1200.
inline MemberFields newMember(const QString& fykh = "9001") {
    MemberFields f;
    f.fykh = fykh;
    f.fyxm = "李四";
    f.fydj = "金卡";
    f.yhfs = "充值送两成";
    f.ckje = "1000";
    f.kxhje = "1200";
    f.cphm = "13900000009";
    f.ppxh = "瑜伽";
    f.csrq = "05-20";
    f.drq = "2024-03-05";
    return f;
}

// dueText mirrors due as QString::number writes it, so a due of 1500 gives "1500".
inline Payment cashPayment(double due) {
    Payment p;
    p.mode = PaymentMode::Cash;
    p.due = due;
    p.dueText = QString::number(due);
    return p;
}

inline void addPending(TestWorld& w, const QString& fykh, const QString& service, const QString& count,
                       const QString& amount) {
    const auto saved = saveCountItem(w.services, {fykh, "李四", service, "服务类", count, amount});
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
}

// Rows a card issue of `fykh` writes, over all its tables.
inline int issueRows(TestWorld& w, const QString& fykh = "9001") {
    // Summing the five tables lets a test check that a failed or cancelled issue left no row in
    // any of them.
    const Params p{{":k", fykh}};
    return w.count("fy_sffsb", "fykh=:k", p) + w.count("fy_czb", "fykh=:k", p) +
           w.count("fy_csxhxmb_bak", "fykh=:k", p) + w.count("fy_khkhb", "fykh=:k", p) +
           w.count("fy_gsb", "fykh=:k", p);
}
