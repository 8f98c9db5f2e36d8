/*
 * Checks a captured Payment and writes its rows. paymentProblem refuses bad amounts before
 * anything is written. storedValueTaken and takesCash tell the caller what the payment draws on.
 * insertPaymentRecord writes the payment row into fy_sffsb, with the part columns chosen by mode.
 * insertDepositRecord writes the deposit row into whichever table the caller names. The captions
 * come from one switch, so the mode recorded in sffs matches the page caption.
 */
#include "payment/payment.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

#include "core/money.h"
#include "platform/database.h"
#include "platform/pinyin.h"

QString paymentModeCaption(PaymentMode mode) {
    switch (mode) {
    case PaymentMode::Cash:
        return QStringLiteral("现金");
    case PaymentMode::StoredValue:
        return QStringLiteral("储值卡");
    case PaymentMode::CreditCard:
        return QStringLiteral("信用卡");
    case PaymentMode::Voucher:
        return QStringLiteral("代金卷");
    case PaymentMode::Combined:
        return QStringLiteral("联合结帐");
    case PaymentMode::WechatAlipay:
        return QStringLiteral("微信支付宝");
    }
    return {};
}

QString Payment::modeName() const {
    // For WeChat/Alipay the chosen method is recorded rather than the page caption, so sffs tells
    // which of the two was used.
    return mode == PaymentMode::WechatAlipay ? method : paymentModeCaption(mode);
}

std::optional<QString> paymentProblem(const Payment& p) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("Payment", text); };
    // The amounts are checked in turn, the amount due first, and the first refusal is returned.
    // The cap is tested only on finite values, so an infinity or NaN gets the "not a valid amount"
    // refusal instead. Parts are checked even outside "联合结帐", where they stay 0.
    for (const double amount : {p.due, p.cashPart, p.storedPart, p.creditPart, p.voucherPart}) {
        if (std::isfinite(amount) && moneyGreater(std::fabs(amount), kMaxMoney))
            return tr("金额不能超过%1！").arg(maxMoneyText());
        if (!isMoneyValue(amount)) return tr("金额不是有效的金额！");
        if (moneyLess(amount, 0)) return tr("金额不能为负数！");
    }
    // The sum of the parts is compared with moneyEqual. For example, parts 10.10 and 5.00 pass
    // against an amount due of 15.10 and are refused against 15.00.
    if (p.mode == PaymentMode::Combined &&
        !moneyEqual(p.cashPart + p.storedPart + p.creditPart + p.voucherPart, p.due))
        return tr("联合结帐各项付款之和必须等于应收金额！");
    if (p.mode == PaymentMode::WechatAlipay && p.method.isEmpty()) return tr("支付方式不能为空！");
    return std::nullopt;
}

bool takesCash(const Payment& payment) {
    // A combined payment counts only when its cash part is above zero; one made wholly of other
    // parts puts nothing in the drawer.
    return payment.mode == PaymentMode::Cash ||
           (payment.mode == PaymentMode::Combined && payment.cashPart > 0);
}

double storedValueTaken(const Payment& p) {
    switch (p.mode) {
    case PaymentMode::StoredValue:
        return p.due;
    case PaymentMode::Combined:
        return p.storedPart;
    // Cash, credit card, voucher and WeChat/Alipay draw nothing from the card.
    default:
        return 0;
    }
}

void insertPaymentRecord(Database& db, const PaymentRecord& record, const Payment& payment) {
    Params p{{":jylsh", record.jylsh},      {":fykh", record.fykh}, {":fyxm", record.fyxm},
             {":sffs", payment.modeName()}, {":sfje", payment.due}, {":czy", record.czy},
             {":drq", record.when.date()},  {":sj", record.when},   {":bz", record.bz}};
    // These are the part columns this mode writes; the same list, with each name prefixed by a
    // colon, becomes the matching placeholders.
    QString parts;
    switch (payment.mode) {
    case PaymentMode::Cash:
    // WeChat/Alipay lands in the same xsje column as cash; only sffs tells them apart.
    case PaymentMode::WechatAlipay:
        parts = "xsje";
        p.insert(":xsje", payment.due);
        break;
    case PaymentMode::StoredValue:
        parts = "czkxhje";
        p.insert(":czkxhje", payment.due);
        break;
    case PaymentMode::CreditCard:
        parts = "xykxhje";
        p.insert(":xykxhje", payment.due);
        break;
    case PaymentMode::Voucher:
        parts = "djjxhje";
        p.insert(":djjxhje", payment.due);
        break;
    case PaymentMode::Combined:
        parts = "xsje,czkxhje,xykxhje,djjxhje";
        p.insert(":xsje", payment.cashPart);
        p.insert(":czkxhje", payment.storedPart);
        p.insert(":xykxhje", payment.creditPart);
        p.insert(":djjxhje", payment.voucherPart);
        break;
    }
    QString values = parts;
    // "xsje,czkxhje,xykxhje,djjxhje" becomes "xsje,:czkxhje,:xykxhje,:djjxhje". The ":" before %2
    // in the statement completes the first name, giving ":xsje,:czkxhje,:xykxhje,:djjxhje"; a
    // one-column mode gets ":xsje".
    values.replace(",", ",:");
    db.exec(QString("insert into fy_sffsb(jylsh,fykh,fyxm,sffs,sfje,%1,czy,drq,sj,bz) "
                    "values(:jylsh,:fykh,:fyxm,:sffs,:sfje,:%2,:czy,:drq,:sj,:bz)")
                .arg(parts, values),
            p);
}

QString depositRecordColumns() {
    return QStringLiteral(
        "jylsh,fykh,fyxm,pyzjh,yhfs,yhfssm,fydj,jfrq,ckje,kxhje,czy,bzsm,jfsj,ckbz,fkfs,yye,xye,"
        "cphm,ppxh");
}

void insertDepositRecord(Database& db, const DepositRecord& r, const QString& table) {
    // The placeholder list is built once from the same column list, e.g. "jylsh,fykh" gives
    // ":jylsh,:fykh", so placeholders keep the columns' order. Each name needs a value in the map
    // below.
    static const QString values = [] {
        QStringList names = depositRecordColumns().split(',');
        for (QString& n : names)
            n.prepend(':');
        return names.join(',');
    }();
    // The table name is joined into the statement as given. pyzjh is not a field of the record: it
    // is derived from fyxm at insert time.
    db.exec("insert into " + table + "(" + depositRecordColumns() + ") values(" + values + ")",
            {{":jylsh", r.jylsh},
             {":fykh", r.fykh},
             {":fyxm", r.fyxm},
             {":pyzjh", personNameInitials(r.fyxm)},
             {":yhfs", r.yhfs},
             {":yhfssm", r.yhfssm},
             {":fydj", r.fydj},
             {":jfrq", r.when.date()},
             {":ckje", r.ckje},
             {":kxhje", r.kxhje},
             {":czy", r.czy},
             {":bzsm", r.bzsm},
             {":jfsj", r.when},
             {":ckbz", r.ckbz},
             {":fkfs", r.fkfs},
             {":yye", r.yye},
             {":xye", r.xye},
             {":cphm", r.cphm},
             {":ppxh", r.ppxh}});
}
