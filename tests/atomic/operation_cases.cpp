/*
 * Builds the table of operations the atomic suite runs, with one OperationCase for each operation.
 * Each case's prepare lambda takes a fresh TestWorld and lays down the rows, pending lines or
 * earlier steps the operation needs, using the same services and database the program uses. It
 * then returns a closure that runs the operation once and turns the service's outcome into an
 * OpResult. The helpers near the top look up cards, add priced lines and build payments, so that
 * the checkout variants share one fixture. The table is built on the first call to operationCases
 * and shared after that, and caseIndexes turns its size into parameters for a suite run.
 */
#include "atomic/operation_cases.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

#include "basicdata/goods_ops.h"
#include "basicdata/levels_ops.h"
#include "basicdata/package_ops.h"
#include "basicdata/stock_ops.h"
#include "cards/deposits/recharge_ops.h"
#include "cards/deposits/renewal_ops.h"
#include "cards/import/member_import_ops.h"
#include "cards/issue/card_issue_ops.h"
#include "cards/issue/count_item_ops.h"
#include "cards/lifecycle/card_loss_ops.h"
#include "cards/lifecycle/card_replacement_ops.h"
#include "cards/lifecycle/card_return_ops.h"
#include "cards/manage/member_edit_ops.h"
#include "consumption/count_use_ops.h"
#include "consumption/counter_ops.h"
#include "consumption/exchange_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "core/parameters_ops.h"
#include "maintenance/init_ops.h"
#include "members/member_event_ops.h"
#include "operators/grant_ops.h"
#include "operators/log_ops.h"
#include "operators/login_ops.h"
#include "operators/user_ops.h"
#include "reminders/appointment_ops.h"

// Throws rather than returning a flag, so a fixture that cannot be built aborts prepare before the
// operation runs against a half-made world. The "fixture: " prefix makes these failures read
// differently from refusals by the operation.
void require(bool condition, const QString& what) {
    if (!condition) throw std::runtime_error(("fixture: " + what).toStdString());
}

namespace {

using Prepared = std::function<OpResult()>;

// The demo shop (see seed): 8001 张三 金卡 on 充值送两成, balance 1200; 8002 李四 普通卡;
// 8003 王五 钻石卡 on 消费满千返五十 (every 1000 consumed gives 50), balance 2000, 面部护理 ×5;
// the walk-in card 0000; 保湿面霜 (product, stock 20), 面部护理 (service, reminder after 30 days).

Row card(TestWorld& w, const QString& fykh) {
    // Reads the whole fy_khkhb row whose fykh matches. The value is bound to :k rather than
    // spliced into the SQL text.
    const auto row = w.db.row("select * from fy_khkhb where fykh= :k", {{":k", fykh}});
    // An unknown fykh is a fixture error rather than an empty result, so the dereference below and
    // every caller can rely on the row.
    require(row.has_value(), "no card " + fykh);
    return *row;
}

// Gathers what the item-line and settlement services take for a member: six card fields plus the
// factors of the card's fydj level. A missing card or a failed factor lookup fails the fixture.
ItemMember itemMember(TestWorld& w, const QString& fykh) {
    const Row c = card(w, fykh);
    const auto factors = levelFactors(w.db, c.value("fydj").toString());
    require(factors, "level factors");
    // The order follows ItemMember's declaration. The factors come last, unwrapped from their
    // outcome after the require above.
    return {fykh,
            c.value("fyxm").toString(),
            c.value("fydj").toString(),
            c.value("yhfs").toString(),
            c.value("cphm").toString(),
            c.value("ppxh").toString(),
            factors.value()};
}

// Gives the same six card fields without the factors, for the count-use services. It goes through
// itemMember, so a level without factors also fails here.
CounterMember countMember(TestWorld& w, const QString& fykh) {
    const ItemMember m = itemMember(w, fykh);
    return {m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh};
}

// A failed query and a name with no goods row are told apart by goodsByName (ok() against an empty
// optional), but both fail the fixture. The line is added through the service, as the program
// would add it.
void addItem(TestWorld& w, const ItemMember& m, const QString& spmc, const QString& quantity, LineKind kind) {
    const auto goods = goodsByName(w.db, spmc);
    require(goods.ok() && goods.value().has_value(), "no goods " + spmc);
    require(addLine(w.services, m, *goods.value(), quantity, kind), "add line " + spmc);
}

// This is the pending total as the service computes it, so payments built from it match what
// settlement will ask. The reversal case takes its absolute value.
double itemsDue(TestWorld& w) {
    const auto total = itemTotal(w.db);
    require(total, "item total");
    return total.value();
}

// Builds a single-mode payment that covers the whole due amount. dueText holds two decimals, so a
// due of 1234.5 becomes "1234.50". Only WechatAlipay gets a method, and that method is 微信.
Payment payment(PaymentMode mode, double due) {
    Payment p;
    p.mode = mode;
    p.due = due;
    p.dueText = QString::number(due, 'f', 2);
    if (mode == PaymentMode::WechatAlipay) p.method = "微信";
    return p;
}

// A combined payment with something in each of its four parts.
Payment combined(double due) {
    Payment p = payment(PaymentMode::Combined, due);
    p.voucherPart = 10;
    p.creditPart = 20;
    p.cashPart = 30;
    // Stored value takes what the fixed 10, 20 and 30 leave. A due of 1500 splits into 10, 20, 30
    // and 1440, which add back to 1500.
    p.storedPart = due - 60;
    return p;
}

// Inserts an unsettled appointment (sfjs 否) straight into x_yyb, at a fixed time, for the given
// card. Each case passes its own djh, so appointments in one world do not clash.
void addAppointment(TestWorld& w, const QString& djh, const QString& fykh) {
    w.db.exec("insert into x_yyb(djh,khkh,khmc,yysj,drq,jsbh,jsxm,czy,sfjs) "
              "values(:n,:k,'顾客',:t,:d,'','李娜','admin','否')",
              {{":n", djh},
               {":k", fykh},
               {":t", QDateTime(QDate(2024, 3, 5), QTime(14, 0))},
               {":d", QDate(2024, 3, 5)}});
}

// Saves the event through the service rather than by SQL. The name 王五 is fixed, and every caller
// passes 8003, whose holder the seed gives that name.
void addEvent(TestWorld& w, const QString& fykh, const QString& name) {
    require(saveMemberEvent(w.services, {fykh, "王五", name, "2024-04-01", ""}), "event");
}

// 8003's lines: 6 face creams and a facial, over 1000 after the level's discounts, so the
// consumption-to-cash offer converts too; stock moves for the cream.
Prepared checkout(TestWorld& w, PaymentMode mode) {
    // Both lines are added before the request is built, so itemsDue sees them and the payment
    // covers the full total.
    const ItemMember m = itemMember(w, "8003");
    addItem(w, m, "保湿面霜", "6", LineKind::Sale);
    addItem(w, m, "面部护理", "1", LineKind::Sale);
    const double due = itemsDue(w);
    // The third field is 结帐 here and 冲正 in the reversal case. The fourth field is empty here and
    // holds the appointment number in the walk-in case.
    SettlementRequest r{{m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh},
                        mode == PaymentMode::Combined ? combined(due) : payment(mode, due),
                        "结帐",
                        {}};
    // Captures the world by reference and the request by copy. The world must outlive the closure,
    // while the request is fixed once prepare returns. Only settleCheckout runs when the closure
    // is invoked.
    return [&w, r] { return resultOf(settleCheckout(w.services, r)); };
}

// The fields of a new card with two count items bought with it.
Prepared issue(TestWorld& w, const QString& fykh = "9001") {
    // Both count items are saved under the number before the card exists, so they are pending when
    // issueCard runs.
    require(saveCountItem(w.services, {fykh, "赵六", "面部护理", "服务类", "10", "1000"}), "pending item");
    require(saveCountItem(w.services, {fykh, "赵六", "深层清洁", "服务类", "5", "400"}), "pending item");
    MemberFields f;
    f.fykh = fykh;
    f.fyxm = "赵六";
    f.fydj = "金卡";
    f.yhfs = "充值送两成";
    f.ckje = "1000";
    f.kxhje = "1200";
    f.fyjf = "0";
    f.password = f.confirmation = "1234";
    f.csrq = "05-20";
    f.drq = "2024-03-05";
    // The cash payment of 2400 is the 1000 in ckje plus the two items' 1000 and 400.
    return [&w, f] { return resultOf(issueCard(w.services, f, payment(PaymentMode::Cash, 2400))); };
}

// Turns on all nine group flags set here, together with the upTo cut-off.
InitChoice everything() {
    InitChoice c;
    c.cards = c.deposits = c.consumption = c.categories = c.goods = c.returns = c.stockIn = c.countItems =
        c.reminders = true;
    c.upTo = "2024-03-05";
    return c;
}

// Picks the owner that has the most rows in scd, breaking ties by name so that every run picks the
// same one. An empty name means scd has no rows, and the fixture fails.
QString mainFunctionWithSubs(TestWorld& w) {
    const QString name =
        w.db.scalar("select ownerename from scd group by ownerename order by count(*) desc, ownerename")
            .toString();
    require(!name.isEmpty(), "a main function with sub-functions");
    return name;
}

// Each push_back adds an id, a printed name and a prepare lambda. Steps in prepare are fixture
// only; what the returned closure does is the operation under test.
std::vector<OperationCase> buildCases() {
    std::vector<OperationCase> c;
    // Uses the default number 9001 and its two pending count items.
    c.push_back({"CardIssue", "办卡 (含计次项目)", [](TestWorld& w) { return issue(w); }});
    c.push_back({"MemberChange", "会员修改 (含新密码)", [](TestWorld& w) -> Prepared {
                     // Starts from 8001's stored fields, so only the name, the level and the
                     // password differ from the seed.
                     auto loaded = loadMemberFields(w.db, "8001");
                     require(loaded, "member fields");
                     MemberFields f = loaded.value();
                     f.fyxm = "张三丰";
                     f.fydj = "钻石卡";
                     f.password = f.confirmation = "4321";
                     return [&w, f] { return resultOf(updateMember(w.services, f)); };
                 }});
    c.push_back({"Recharge", "会员续费 (充值)", [](TestWorld& w) -> Prepared {
                     // The payment is built in prepare and copied into the closure. The request's
                     // 600 and the payment's 500 are passed as given.
                     Payment p = payment(PaymentMode::WechatAlipay, 500);
                     return [&w, p] {
                         return resultOf(rechargeCard(w.services, {"8001", "600", "续费", p}));
                     };
                 }});
    c.push_back(
        {"CountRenewal", "计次续费", [](TestWorld& w) -> Prepared {
             // One service the card already has (its item grows), one new.
             require(saveCountItem(w.services, {"8003", "王五", "面部护理", "服务类", "4", "480"}), "item");
             // The cash payment of 640 is the sum of the two items' 480 and 160.
             require(saveCountItem(w.services, {"8003", "王五", "深层清洁", "服务类", "2", "160"}), "item");
             return [&w] {
                 return resultOf(renewCountItems(w.services, "8003", payment(PaymentMode::Cash, 640)));
             };
         }});
    // The six checkout cases share checkout's fixture and differ only in payment mode. Combined
    // gets all four parts filled.
    c.push_back({"CheckoutCash", "结帐 现金", [](TestWorld& w) { return checkout(w, PaymentMode::Cash); }});
    c.push_back({"CheckoutStoredValue", "结帐 储值卡",
                 [](TestWorld& w) { return checkout(w, PaymentMode::StoredValue); }});
    c.push_back({"CheckoutCreditCard", "结帐 信用卡",
                 [](TestWorld& w) { return checkout(w, PaymentMode::CreditCard); }});
    c.push_back(
        {"CheckoutVoucher", "结帐 代金券", [](TestWorld& w) { return checkout(w, PaymentMode::Voucher); }});
    c.push_back({"CheckoutCombined", "结帐 联合结帐",
                 [](TestWorld& w) { return checkout(w, PaymentMode::Combined); }});
    c.push_back({"CheckoutWechatAlipay", "结帐 微信支付宝",
                 [](TestWorld& w) { return checkout(w, PaymentMode::WechatAlipay); }});
    c.push_back({"CheckoutWalkInAppointment", "结帐 无卡客户 (完成预约)", [](TestWorld& w) -> Prepared {
                     // The same number goes into x_yyb, into the session's current appointment and
                     // into the request, so the checkout completes the appointment it just made.
                     addAppointment(w, "YY2403050010001", "0000");
                     w.session.currentAppointment = "YY2403050010001";
                     const ItemMember m = itemMember(w, "0000");
                     // The walk-in card 0000 buys two 洗面奶, and the payment is built from the
                     // resulting total.
                     addItem(w, m, "洗面奶", "2", LineKind::Sale);
                     SettlementRequest r{{m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh},
                                         payment(PaymentMode::Cash, itemsDue(w)),
                                         {},
                                         "YY2403050010001"};
                     return [&w, r] { return resultOf(settleCheckout(w.services, r)); };
                 }});
    c.push_back({"Reversal", "冲正 (储值卡退回)", [](TestWorld& w) -> Prepared {
                     const ItemMember m = itemMember(w, "8001");
                     // Reversal lines on 8001, settled back to stored value. The total is passed
                     // through std::abs because the payment carries the due as a positive figure.
                     addItem(w, m, "保湿面霜", "2", LineKind::Reversal);
                     addItem(w, m, "面部护理", "1", LineKind::Reversal);
                     SettlementRequest r{{m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh},
                                         payment(PaymentMode::StoredValue, std::abs(itemsDue(w))),
                                         "冲正",
                                         {}};
                     return [&w, r] { return resultOf(settleReversal(w.services, r)); };
                 }});
    c.push_back({"CountUse", "次数消费 (完成预约)", [](TestWorld& w) -> Prepared {
                     // The appointment inserted here is the one the closure's confirmation names,
                     // after two 面部护理 uses are queued in prepare.
                     addAppointment(w, "YY2403050010002", "8003");
                     const CounterMember m = countMember(w, "8003");
                     require(addCountUse(w.services, m, "面部护理", "2", "李娜", CountDirection::Use), "use");
                     return [&w, m] {
                         return resultOf(
                             confirmCountUse(w.services, m, "护理", "YY2403050010002", CountDirection::Use));
                     };
                 }});
    c.push_back({"CountUseReversal", "次数消费冲正", [](TestWorld& w) -> Prepared {
                     const CounterMember m = countMember(w, "8003");
                     // Queues one 面部护理 in the reversal direction. The confirmation then passes
                     // empty text and no appointment.
                     require(addCountUse(w.services, m, "面部护理", "1", "李娜", CountDirection::Reversal),
                             "reversal line");
                     return [&w, m] {
                         return resultOf(confirmCountUse(w.services, m, {}, {}, CountDirection::Reversal));
                     };
                 }});
    c.push_back(
        {"CardLoss", "挂失", [](TestWorld& w) -> Prepared {
             return [&w] {
                 // No fixture is needed: the loss is reported on 8001 as the seed leaves it, with
                 // the password checked through MemberPasswordCheck.
                 return resultOf(reportCardLost(w.services, MemberPasswordCheck("8001"), {"8001", ""}));
             };
         }});
    c.push_back(
        {"CardLossWithoutRecord", "挂失 (无挂失记录)", [](TestWorld& w) -> Prepared {
             // Clears every fy_gsb row of 8002, so the loss is reported with no existing record
             // there.
             w.db.exec("delete from fy_gsb where fykh='8002'");
             return [&w] {
                 return resultOf(reportCardLost(w.services, MemberPasswordCheck("8002"), {"8002", ""}));
             };
         }});
    c.push_back(
        {"CardLossCancel", "解挂失", [](TestWorld& w) -> Prepared {
             // The loss is reported in prepare, so the closure measures only its cancellation.
             require(reportCardLost(w.services, MemberPasswordCheck("8001"), {"8001", ""}), "loss");
             return [&w] {
                 return resultOf(cancelCardLoss(w.services, MemberPasswordCheck("8001"), {"8001", ""}));
             };
         }});
    c.push_back({"CardReplacement", "补卡 (计次项目、提醒、预约随卡)", [](TestWorld& w) -> Prepared {
                     // The event and the appointment give the replacement rows to carry to the new
                     // card. The loss is reported in prepare, so replaceCard meets a lost card.
                     addEvent(w, "8003", "生日");
                     addAppointment(w, "YY2403050010003", "8003");
                     // The new number already holds an item of the same service: they merge.
                     w.db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
                               "values('','9100','王五','面部护理','mbhl','服务类',2,200,'2024-01-01')");
                     require(reportCardLost(w.services, MemberPasswordCheck("8003"), {"8003", ""}), "loss");
                     return [&w] {
                         // The new number is 9100, and the password 5678 is given twice, as new
                         // and confirmation.
                         return resultOf(replaceCard(w.services, MemberPasswordCheck("8003"),
                                                     {"8003", "", "9100", "5678", "5678"}));
                     };
                 }});
    c.push_back({"CardReplacementChained", "补卡 (已补过的卡再补)", [](TestWorld& w) -> Prepared {
                     // 8003 → 9100, then 9100 → 9200, where 9200 already holds uses of the same service.
                     w.db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
                               "values('','9200','王五','面部护理','mbhl','服务类',3,300,'2024-01-01')");
                     require(reportCardLost(w.services, MemberPasswordCheck("8003"), {"8003", ""}), "loss");
                     // The first replacement, 8003 to 9100 without a password, happens in prepare.
                     // Only the second one is the measured operation.
                     require(
                         replaceCard(w.services, MemberPasswordCheck("8003"), {"8003", "", "9100", "", ""}),
                         "first replacement");
                     // 9100 is reported lost before its own replacement, as 8003 was before the
                     // first.
                     require(reportCardLost(w.services, MemberPasswordCheck("9100"), {"9100", ""}), "loss");
                     return [&w] {
                         return resultOf(replaceCard(w.services, MemberPasswordCheck("9100"),
                                                     {"9100", "", "9200", "5678", "5678"}));
                     };
                 }});
    c.push_back({"CardReissueAfterReturn", "办卡 (退卡后再发同一卡号)", [](TestWorld& w) -> Prepared {
                     // The return runs in prepare. The checked value is exactly what returnCard
                     // takes.
                     const auto checked = checkCardReturn(w.services, {"8001", ""});
                     require(checked, "return check");
                     require(returnCard(w.services, checked.value()), "return");
                     // The new member comes the next day: what the number held before is not theirs.
                     w.clock.set(w.clock.now().addDays(1));
                     // The rest is the same fixture as CardIssue, only on the returned number.
                     return issue(w, "8001");
                 }});
    c.push_back({"CardReturn", "退卡", [](TestWorld& w) -> Prepared {
                     // The event and the appointment give the return rows to act on beyond the
                     // card itself.
                     addEvent(w, "8003", "生日");
                     addAppointment(w, "YY2403050010004", "8003");
                     return [&w] {
                         const auto checked = checkCardReturn(w.services, {"8003", ""});
                         // A refused check becomes the case's result directly, without calling
                         // returnCard.
                         if (!checked) return resultOf(checked);
                         return resultOf(returnCard(w.services, checked.value()));
                     };
                 }});
    c.push_back({"PointsExchange", "积分兑换", [](TestWorld& w) -> Prepared {
                     // Sets 500 points on 8001 before anything is picked.
                     w.db.exec("update fy_khkhb set fyjf=500 where fykh='8001'");
                     const ExchangeMember m{"8001", "张三"};
                     // 试用装面霜 is listed twice, so it is picked twice.
                     for (const char* goods : {"化妆包", "试用装面霜", "试用装面霜"}) {
                         // fromUtf8 is needed because the list holds plain char literals. A name
                         // with no row gives a null QVariant, whose toInt is 0.
                         const int iid = w.db.scalar("select iid from fy_dhspszb where spmc= :s",
                                                     {{":s", QString::fromUtf8(goods)}})
                                             .toInt();
                         require(pickExchangeGoods(w.services, m, iid), "pick");
                     }
                     return [&w, m] { return resultOf(saveExchanges(w.services, m)); };
                 }});
    c.push_back({"PointsExchangeUndo", "积分兑换撤消", [](TestWorld& w) -> Prepared {
                     w.db.exec("update fy_khkhb set fyjf=500 where fykh='8001'");
                     const ExchangeMember m{"8001", "张三"};
                     const int goods = w.db.scalar("select iid from fy_dhspszb where spmc='化妆包'").toInt();
                     require(pickExchangeGoods(w.services, m, goods), "pick");
                     require(saveExchanges(w.services, m), "save");
                     // The highest iid in fy_jfdhb is taken as the record that saveExchanges just
                     // wrote, and that record is undone.
                     const int record = w.db.scalar("select max(iid) from fy_jfdhb").toInt();
                     return [&w, record] { return resultOf(undoExchange(w.services, record)); };
                 }});
    // Makes one case for each direction. The direction is captured by value because the loop
    // variable does not outlive the loop.
    for (const auto direction : {StockDirection::In, StockDirection::Return}) {
        const bool in = direction == StockDirection::In;
        c.push_back(
            {in ? "StockIn" : "StockReturn", in ? "进货" : "退货", [direction](TestWorld& w) -> Prepared {
                 const auto goods = goodsByName(w.db, "精华液");
                 require(goods.ok() && goods.value().has_value(), "goods");
                 // Books 3 units of 精华液 with 供应商, in the direction the case was made for.
                 const StockRequest r{direction, "3", "供应商", *goods.value()};
                 return [&w, r] { return resultOf(bookStock(w.services, r)); };
             }});
    }
    c.push_back({"GoodsSave", "商品名称设置 保存", [](TestWorld& w) -> Prepared {
                     const GoodsRequest r{"产品类", "眼霜", "瓶", "220",   "12",
                                          "100",    "是",   "",   "CP007", "无提成"};
                     return [&w, r] { return resultOf(saveGoods(w.services, r)); };
                 }});
    c.push_back({"GoodsDelete", "商品删除 (连同提醒间隔)", [](TestWorld& w) -> Prepared {
                     // The iid is kept as the raw QVariant and passed to deleteGoods along with
                     // the name.
                     const QVariant iid = w.db.scalar("select iid from fy_spmcszb where spmc='面部护理'");
                     return [&w, iid] { return resultOf(deleteGoods(w.services, iid, "面部护理")); };
                 }});
    c.push_back({"SchemeSave", "优惠信息 保存", [](TestWorld& w) -> Prepared {
                     const SchemeRequest r{"充值送三成", depositKind(), "1.3", "0", "0"};
                     return [&w, r] { return resultOf(saveScheme(w.services, r)); };
                 }});
    c.push_back(
        {"CountItemSave", "计次项目 保存", [](TestWorld& w) -> Prepared {
             return [&w] {
                 return resultOf(saveCountItem(w.services, {"8001", "张三", "美甲", "服务类", "3", "150"}));
             };
         }});
    c.push_back(
        {"PackageAdd", "套餐加入计次项目", [](TestWorld& w) -> Prepared {
             // One service of the package is already pending: it grows, the other is added.
             require(saveCountItem(w.services, {"8001", "张三", "面部护理", "服务类", "1", "100"}), "item");
             return [&w] { return resultOf(addPackage(w.services, "8001", "张三", "美颜套餐")); };
         }});
    c.push_back({"MemberEventSave", "会员事件 保存 (新事件名)", [](TestWorld& w) -> Prepared {
                     const MemberEvent e{"8001", "张三", "结婚纪念日", "2024-05-01", "送花"};
                     return [&w, e] { return resultOf(saveMemberEvent(w.services, e)); };
                 }});
    c.push_back({"AppointmentAdd", "预约 新增", [](TestWorld& w) -> Prepared {
                     const Appointment a{"8001",       "张三", "13800000001", "", "2024-03-06",
                                         QTime(15, 0), "",     "否"};
                     return [&w, a] { return resultOf(addAppointment(w.services, a)); };
                 }});
    c.push_back({"ItemLineAdd", "消费项目 录入", [](TestWorld& w) -> Prepared {
                     const ItemMember m = itemMember(w, "8001");
                     // One line is already pending for 8001, so the measured addLine adds a second
                     // line with different goods.
                     addItem(w, m, "面部护理", "1", LineKind::Sale);
                     const auto goods = goodsByName(w.db, "保湿面霜");
                     require(goods.ok() && goods.value().has_value(), "goods");
                     const Row row = *goods.value();
                     return
                         [&w, m, row] { return resultOf(addLine(w.services, m, row, "2", LineKind::Sale)); };
                 }});
    c.push_back({"ExchangePick", "积分兑换 选择", [](TestWorld& w) -> Prepared {
                     w.db.exec("update fy_khkhb set fyjf=500 where fykh='8001'");
                     const int iid = w.db.scalar("select iid from fy_dhspszb where spmc='化妆包'").toInt();
                     return [&w, iid] {
                         return resultOf(pickExchangeGoods(w.services, {"8001", "张三"}, iid));
                     };
                 }});
    c.push_back(
        {"Initialization", "初始化 (全部)", [](TestWorld& w) -> Prepared {
             // Something in every group, the scratch lists included.
             require(saveCountItem(w.services, {"8001", "张三", "美甲", "服务类", "3", "150"}), "item");
             const auto goods = goodsByName(w.db, "精华液");
             require(goods.ok() && goods.value().has_value(), "goods");
             require(bookStock(w.services, {StockDirection::In, "1", "", *goods.value()}), "stock");
             require(addCategory(w.services, "饰品类"), "category");
             w.db.exec(
                 "insert into fy_tkb(fykh,fyxm,tkje,tkrq,czy) values('7001','某','10','2024-03-01','admin')");
             return [&w] { return resultOf(initializeData(w.services, everything())); };
         }});
    c.push_back({"OperatorAdd", "操作员 新增", [](TestWorld& w) -> Prepared {
                     // Adds czy2 with the password 1234 passed separately from the request.
                     const OperatorRequest r{"czy2", "收银员", "002", true, {}};
                     return [&w, r] { return resultOf(saveOperator(w.services, r, "1234")); };
                 }});
    c.push_back({"PasswordChange", "修改密码", [](TestWorld& w) -> Prepared {
                     return [&w] {
                         // Changes admin's password from kTestAdminPassword to 1234.
                         return resultOf(changePassword(w.services, "admin", kTestAdminPassword, "1234"));
                     };
                 }});
    c.push_back({"GrantMainFunction", "授权 主功能及其子功能", [](TestWorld& w) -> Prepared {
                     const QString main = mainFunctionWithSubs(w);
                     return [&w, main] { return resultOf(grantMainFunction(w.services, "czy2", main)); };
                 }});
    c.push_back(
        {"GrantSubFunction", "授权 子功能", [](TestWorld& w) -> Prepared {
             const QString main = mainFunctionWithSubs(w);
             // Takes whichever funcename of that owner the query returns first.
             const QString sub =
                 w.db.scalar("select funcename from scd where ownerename= :o", {{":o", main}}).toString();
             return [&w, main, sub] { return resultOf(grantSubFunction(w.services, "czy2", main, sub)); };
         }});
    c.push_back({"GrantAll", "授权 全部功能", [](TestWorld& w) -> Prepared {
                     // One main function is granted first, so grantAllFunctions runs over an
                     // existing partial grant.
                     require(grantMainFunction(w.services, "czy2", mainFunctionWithSubs(w)), "grant");
                     return [&w] { return resultOf(grantAllFunctions(w.services, "czy2")); };
                 }});
    c.push_back({"RevokeAll", "取消全部授权", [](TestWorld& w) -> Prepared {
                     // Everything is granted first, so the revoke has grants to remove.
                     require(grantAllFunctions(w.services, "czy2"), "grant");
                     return [&w] { return resultOf(revokeAllGrants(w.services, "czy2")); };
                 }});
    c.push_back({"Login", "登录 (写登录日志)", [](TestWorld& w) -> Prepared {
                     return [&w] {
                         // Each run starts from a fresh LoginState.
                         LoginState state;
                         return resultOf(attemptLogin(w.services, state, "admin", kTestAdminPassword));
                     };
                 }});
    c.push_back({"PointsRateSave", "其它参数 积分金额", [](TestWorld& w) -> Prepared {
                     return [&w] { return resultOf(savePointsRate(w.services, "10")); };
                 }});
    c.push_back({"MemberImport", "会员导入 (三张卡)", [](TestWorld& w) -> Prepared {
                     // Headings by the captions the import knows; two members with a balance get
                     // their opening deposit records.
                     QStringList headings;
                     // Looks up each column's caption in importFields, in the order fykh, fyxm,
                     // fydj, ckje, kxhje. A column with no caption, or with more than one, makes
                     // the size check below fail.
                     for (const char* column : {"fykh", "fyxm", "fydj", "ckje", "kxhje"})
                         for (const ImportField& f : importFields())
                             if (f.column == QLatin1String(column)) headings << f.caption;
                     require(headings.size() == 5, "import headings");
                     // Three rows: 9201 and 9203 carry amounts and 9202 carries zeros. The
                     // remaining fields are passed to the import as written.
                     ImportTable table{headings,
                                       {{"9201", "周一", "金卡", "300", "360"},
                                        {"9202", "吴二", "普通卡", "0", "0"},
                                        {"9203", "郑三", "钻石卡", "1000", "1000"}},
                                       {2, 3, 4},
                                       "UTF-8"};
                     // The mapping comes from guessMapping over the same captions, so the import
                     // sees the column matching the program itself would make.
                     const ImportMapping mapping = guessMapping(headings);
                     return [&w, table, mapping] {
                         return resultOf(importMembers(w.services, table, mapping, {{}, "旧会员.csv"}));
                     };
                 }});
    // Appointments and events of the reminders join here, one row each.
    return c;
}

} // namespace

// Initialized once, on the first call, and shared after that. Callers get a const reference to the
// same vector.
const std::vector<OperationCase>& operationCases() {
    static const std::vector<OperationCase> cases = buildCases();
    return cases;
}

// Indexes run in table order from 0 to size minus 1, so a table of 40 cases gives 0 through 39.
std::vector<size_t> caseIndexes() {
    std::vector<size_t> out;
    for (size_t i = 0; i < operationCases().size(); ++i)
        out.push_back(i);
    return out;
}
