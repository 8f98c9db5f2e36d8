#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <optional>

class Database;

// How a charge was paid. "储值卡" exists in the family but is not offered by every variant.
enum class PaymentMode { Cash, StoredValue, CreditCard, Voucher, Combined, WechatAlipay };
inline size_t qHash(PaymentMode mode, size_t seed = 0) {
    return ::qHash(static_cast<int>(mode), seed);
}

// The caption of the mode's radio button and page ("微信支付宝" for the WeChat/Alipay page).
QString paymentModeCaption(PaymentMode mode);

// What a charge window captured. Amounts received and change are only shown, never kept.
struct Payment {
    PaymentMode mode = PaymentMode::Cash;
    QString dueText; // the amount due as it stood in the field
    double due = 0;
    // The four parts of "联合结帐", as typed (empty parts count 0).
    double cashPart = 0;
    double storedPart = 0;
    double creditPart = 0;
    double voucherPart = 0;
    QString method; // "微信" or "支付宝" on the WeChat/Alipay page

    // The mode name recorded in `sffs` / `fkfs`: the chosen method for WeChat/Alipay.
    QString modeName() const;
};

// Why a captured payment cannot be settled, or nothing when it can: every amount must be a finite
// amount of whole cents and not negative, and the four parts of "联合结帐" must add up to the
// amount due to the cent. Operations check this again whatever window captured the payment.
std::optional<QString> paymentProblem(const Payment& payment);

// What the payment takes from the card's stored value: the amount due for "储值卡", the
// "储值卡付款" part for "联合结帐", nothing otherwise.
double storedValueTaken(const Payment& payment);

// Whether cash goes into the drawer: a cash payment, or a "联合结帐" with a cash part.
bool takesCash(const Payment& payment);

// One payment record `fy_sffsb`. Each mode writes exactly its own part columns: cash (and
// WeChat/Alipay) `xsje`, stored value `czkxhje`, credit card `xykxhje`, vouchers `djjxhje`,
// the combined payment all four.
struct PaymentRecord {
    QString jylsh;
    QString fykh;
    QString fyxm;
    QString czy;
    QDateTime when;
    QString bz;
};
void insertPaymentRecord(Database& db, const PaymentRecord& record, const Payment& payment);

// One deposit record `fy_czb`: card issue, recharge and count renewal write the same row shape,
// with the balance before (`yye`) and after (`xye`), the kind `ckbz` and the mode `fkfs`.
struct DepositRecord {
    QString jylsh;
    QString fykh;
    QString fyxm;
    QString yhfs;
    QString yhfssm;
    QString fydj;
    QString czy;
    QString bzsm;
    QString ckbz;
    QString fkfs;
    QString cphm;
    QString ppxh;
    QDateTime when;
    double ckje = 0;
    double kxhje = 0;
    double yye = 0;
    double xye = 0;
};
// Writes the record into `table` (the deposit table, or a staging copy of it).
void insertDepositRecord(Database& db, const DepositRecord& record,
                         const QString& table = QStringLiteral("fy_czb"));
// The columns insertDepositRecord writes, comma-separated.
QString depositRecordColumns();
