/*
 * Helpers shared by the consumption tests. They build a member from its fy_khkhb row, put goods on
 * the pending list through addLine, and shape payments and settlement requests. They also read
 * single card or stock values back, and extend the seeded data with an extra level, goods or
 * remaining uses. Every helper works on the TestWorld that owns the database, so a test makes the
 * world first, then the member, then its lines and settlement, and reads results back last.
 */
#pragma once

#include <gtest/gtest.h>

#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "core/money.h"
#include "payment/payment.h"
#include "support/test_world.h"

// The demo shop: 8001 张三 金卡 (service 0.85, product 0.95) balance 1200; 8003 王五 钻石卡 on the
// consumption-to-cash scheme (every 1000 consumed gives 50) balance 2000; the walk-in card 0000.
// Goods: 面部护理 128 (service, reminder after 30 days), 保湿面霜 180 cost 90 stock 20 (product).

inline ItemMember itemMember(TestWorld& w, const QString& fykh) {
    // The row is unwrapped with value() directly, so callers must pass a fykh that exists in
    // fy_khkhb.
    const Row card = w.db.row("select * from fy_khkhb where fykh= :k", {{":k", fykh}}).value();
    ItemMember m{fykh,
                 card.value("fyxm").toString(),
                 card.value("fydj").toString(),
                 card.value("yhfs").toString(),
                 card.value("cphm").toString(),
                 card.value("ppxh").toString(),
                 levelFactors(w.db, card.value("fydj").toString()).value()};
    return m;
}

inline void addGoods(TestWorld& w, const ItemMember& m, const QString& spmc, const QString& quantity = "1",
                     LineKind kind = LineKind::Sale) {
    const auto goods = goodsByName(w.db, spmc);
    // An ASSERT in a void helper returns only from the helper, so a missing good stops this call
    // while the test continues; the name is streamed into the failure text.
    ASSERT_TRUE(goods.ok() && goods.value().has_value()) << spmc.toStdString();
    // The quantity stays text, so addLine checks it as it would check typed input.
    const auto added = addLine(w.services, m, *goods.value(), quantity, kind);
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
}

inline Payment payment(PaymentMode mode, double due) {
    Payment p;
    p.mode = mode;
    p.due = due;
    // dueText is the plain number text of due, for example 279.8 gives "279.8".
    p.dueText = QString::number(due);
    // Only the WechatAlipay mode gets a method; every other mode leaves it unset.
    if (mode == PaymentMode::WechatAlipay) p.method = "微信";
    return p;
}

inline Payment combined(double cash, double stored, double credit, double voucher) {
    // The amount due is the sum of the four parts, for example combined(100, 50, 0, 20) is due
    // 170.
    Payment p = payment(PaymentMode::Combined, cash + stored + credit + voucher);
    p.cashPart = cash;
    p.storedPart = stored;
    p.creditPart = credit;
    p.voucherPart = voucher;
    return p;
}

inline SettlementRequest settlementFor(const ItemMember& m, const Payment& p, const QString& remark = {}) {
    SettlementRequest r;
    // Only the six identity fields are copied; the level factors are not part of the request.
    r.member = {m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh};
    r.payment = p;
    r.remark = remark;
    return r;
}

inline double cardValue(TestWorld& w, const QString& fykh, const QString& column) {
    // The column name is spliced into the SQL text and only fykh is bound, so callers pass a
    // literal column name.
    return w.scalar("select " + column + " from fy_khkhb where fykh= :k", {{":k", fykh}}).toDouble();
}

inline double stockOf(TestWorld& w, const QString& spmc) {
    return w.scalar("select spsl from fy_spmcszb where spmc= :s", {{":s", spmc}}).toDouble();
}

// A level and a product made for the worked examples: services 0.9, products 0.8; a product at
// 100 costing 40 with stock 10.
inline void addExampleLevelAndProduct(TestWorld& w) {
    // The new level and goods are added to the seeded data rather than replacing it.
    w.db.exec("insert into fy_zzszb(jbmc,fwzk,cpzk,jfstart,jfend) values('例卡',0.9,0.8,0,0)");
    w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,spbh) "
              "values('产品类','例品','lp','瓶',100,40,10,'是','LP001')");
    w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,spbh) "
              "values('服务类','例服','lf','次',60,10,0,'否','LF001')");
}

// Member 8003 with uses left of two services (面部护理 6, 深层清洁 4) and ten in all.
inline void giveUses(TestWorld& w) {
    // This expects 8003 to already have a 面部护理 row; ycs is set to 10, the sum of the 6 and the 4.
    w.db.exec("update fy_csxhxmb_bak set kycs=6 where fykh='8003' and fwmc='面部护理'");
    w.db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
              "values('','8003','王五','深层清洁','scqj','服务类',4,400,'2024-03-01')");
    w.db.exec("update fy_khkhb set ycs=10 where fykh='8003'");
}
