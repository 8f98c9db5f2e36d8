/*
 * Builds the shop's operation log from what the database connection reports. statementRun keeps
 * each insert, update and delete of the open transaction, and transactionEnded either drops that
 * set or hands a committed one to describe for a single log line. describe skips the working-list
 * tables, lets kindOf name the operation from the most telling business table, and adds serial,
 * card, amount and operator. Those values come from bound parameters looked up by a few fixed
 * names. statementKind reduces any statement to its verb and table, so failures are logged without
 * their values.
 */
#include "core/operation_log.h"

#include <QRegularExpression>
#include <QSet>
#include <utility>

#include "core/money.h"
#include "core/session.h"
#include "platform/rotating_log.h"

namespace {

// Parameters may be bound with or without a leading colon; both spellings compare equal after
// this.
QString bareName(const QString& key) {
    return key.startsWith(QLatin1Char(':')) ? key.mid(1) : key;
}

// Scans every binding and matches the bare name case-insensitively, so :FYKH and fykh find the
// same value; an invalid QVariant means no such parameter.
QVariant param(const Params& params, const char* name) {
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        if (bareName(it.key()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

// The first value bound under one of the names, over every write of the transaction.
QVariant firstParam(const QList<OperationLog::Write>& writes, std::initializer_list<const char*> names) {
    // Names are tried in the order given across all writes, so an earlier name wins even if it
    // appears only in a later write; empty strings are passed over.
    for (const char* name : names)
        for (const auto& w : writes)
            if (const QVariant v = param(w.params, name); v.isValid() && !v.toString().isEmpty()) return v;
    return {};
}

const OperationLog::Write* findWrite(const QList<OperationLog::Write>& writes, const char* verb,
                                     const char* table) {
    // The first matching write in statement order, or null.
    for (const auto& w : writes)
        if (w.verb == QLatin1String(verb) && w.table == QLatin1String(table)) return &w;
    return nullptr;
}

// The lists an operation fills on screen before it is confirmed, and the log-in record: writing
// them is not a business operation of its own.
bool isWorkingTable(const QString& table) {
    static const QSet<QString> working = {"fy_xhmxlsb", "fy_csxhxmb", "fy_jfdhlsb", "yhczrz"};
    return working.contains(table);
}

QString amountText(const QVariant& v) {
    return shortestText(v.toDouble());
}

struct Described {
    QString kind;
    QString amountLabel;
    QVariant amount;
};

// An operation that moves no amount of its own.
Described named(const QString& kind) {
    return {kind, QString(), QVariant()};
}

// Names the operation by the business record it wrote, the most telling record first.
Described kindOf(const QList<OperationLog::Write>& writes) {
    // The order of these checks sets precedence: a transaction that writes both fy_xhhzb and
    // fy_czb is named by fy_xhhzb.
    if (const auto* w = findWrite(writes, "insert", "fy_xhhzb")) {
        // A consumption paid in counts reports uses instead of money, and a negative count is
        // logged as its reversal.
        if (param(w->params, "fkfs").toString() == QStringLiteral("次数")) {
            const double uses = param(w->params, "xhcs").toDouble();
            return {uses < 0 ? QStringLiteral("计次消费冲正") : QStringLiteral("计次消费"),
                    QStringLiteral("次数"), param(w->params, "xhcs")};
        }
        const double paid = param(w->params, "ssje").toDouble();
        // moneyLess compares to the cent, so a paid amount of -0.004 rounds to 0 cents, is not
        // less than zero, and the line reads 消费.
        return {moneyLess(paid, 0) ? QStringLiteral("冲正消费") : QStringLiteral("消费"),
                QStringLiteral("金额"), param(w->params, "ssje")};
    }
    if (const auto* w = findWrite(writes, "insert", "fy_czb")) {
        const QString serial = param(w->params, "jylsh").toString();
        const QString kind = serial.startsWith(QLatin1String("BK"))   ? QStringLiteral("办卡")
                             : serial.startsWith(QLatin1String("CS")) ? QStringLiteral("续次")
                                                                      : QStringLiteral("充值");
        // The amount is the paid sum from fy_sffsb when the transaction wrote one, otherwise the
        // ckje value bound for fy_czb.
        const auto* paid = findWrite(writes, "insert", "fy_sffsb");
        return {kind, QStringLiteral("金额"), paid ? param(paid->params, "sfje") : param(w->params, "ckje")};
    }
    if (const auto* w = findWrite(writes, "insert", "fy_tkb"))
        return {QStringLiteral("退卡"), QStringLiteral("金额"), param(w->params, "tkje")};
    if (findWrite(writes, "insert", "fy_hkb")) return named(QStringLiteral("补卡"));
    if (findWrite(writes, "insert", "fy_jfdhb"))
        return {QStringLiteral("积分兑换"), QStringLiteral("积分"), firstParam(writes, {"fyjf"})};
    if (findWrite(writes, "delete", "fy_jfdhb"))
        return {QStringLiteral("撤销积分兑换"), QStringLiteral("积分"), firstParam(writes, {"fyjf"})};
    // Inserts into fy_gsb are looked for before updates; gsbz 否 names a cancellation, any other
    // value a loss report.
    for (const char* verb : {"insert", "update"})
        if (const auto* w = findWrite(writes, verb, "fy_gsb"))
            return named(param(w->params, "gsbz").toString() == QStringLiteral("否")
                             ? QStringLiteral("取消挂失")
                             : QStringLiteral("挂失"));
    if (const auto* w = findWrite(writes, "insert", "fy_jhb"))
        return {QStringLiteral("进货"), QStringLiteral("金额"), param(w->params, "jhje")};
    if (findWrite(writes, "insert", "x_yyb")) return named(QStringLiteral("预约"));
    // Anything else: the tables written, so that a new kind of operation is still on record.
    QStringList touched;
    // Each distinct verb and table pair is kept once in first-seen order: two inserts into t1 and
    // an update of t2 give 数据修改（insert t1，update t2）.
    for (const auto& w : writes) {
        const QString t = w.verb + QLatin1Char(' ') + w.table;
        if (!touched.contains(t)) touched << t;
    }
    return named(QStringLiteral("数据修改（") + touched.join(QStringLiteral("，")) + QStringLiteral("）"));
}

} // namespace

QString OperationLog::statementKind(const QString& sql) {
    // The pattern captures the verb words and the first identifier after them; for select the lazy
    // match stops at the first from, so the table named is the first one read.
    static const QRegularExpression shape(
        QStringLiteral(
            R"(^\s*(insert\s+into|update|delete\s+from|select\b.*?\bfrom|create\s+(?:temporary\s+)?)"
            R"((?:table|index|unique\s+index)(?:\s+if\s+not\s+exists)?|drop\s+table(?:\s+if\s+exists)?)"
            R"()\s+([A-Za-z_][A-Za-z0-9_]*))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = shape.match(sql);
    if (m.hasMatch()) {
        const QString verb =
            m.captured(1).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLower();
        return verb + QLatin1Char(' ') + m.captured(2).toLower();
    }
    // Anything the pattern does not cover, such as commit, is named by its first word alone.
    return sql.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toLower();
}

QString OperationLog::describe(const QList<Write>& all, const QString& operatorCode) {
    QList<Write> writes;
    // Working-list writes are dropped before naming, so a transaction that touched only them
    // yields an empty line and nothing is logged.
    for (const auto& w : all)
        if (!isWorkingTable(w.table)) writes << w;
    if (writes.isEmpty()) return {};
    const Described d = kindOf(writes);
    QStringList parts{d.kind};
    // The serial is the first value found under jylsh, pzhm or djh; a part with no value is left
    // out rather than shown empty.
    if (const QVariant serial = firstParam(writes, {"jylsh", "pzhm", "djh"}); serial.isValid())
        parts << QStringLiteral("单号=") + serial.toString();
    if (const QVariant card = firstParam(writes, {"fykh", "khkh"}); card.isValid())
        parts << QStringLiteral("卡号=") + card.toString();
    // A bound NULL amount is omitted just like a missing one.
    if (d.amount.isValid() && !d.amount.isNull())
        parts << d.amountLabel + QLatin1Char('=') + amountText(d.amount);
    const QVariant who = firstParam(writes, {"czy"});
    // An operator code bound in the statements wins over the signed-in session's code.
    parts << QStringLiteral("操作员=") + (who.isValid() ? who.toString() : operatorCode);
    return parts.join(QLatin1Char(' '));
}

void OperationLog::started(const QString& version, const QString& home) {
    log_.write(QStringLiteral("启动"), QStringLiteral("版本 %1，程序目录 %2").arg(version, home));
}

void OperationLog::loggedIn(const QString& operatorCode) {
    log_.write(QStringLiteral("登录"), QStringLiteral("操作员=") + operatorCode);
}

void OperationLog::stopped() {
    log_.write(QStringLiteral("退出"), QStringLiteral("程序关闭"));
}

void OperationLog::statementRun(const QString& sql, const Params& params) {
    const QString kind = statementKind(sql);
    const QString verb = kind.section(QLatin1Char(' '), 0, 0);
    // Selects, schema statements and transaction control never reach the buffer; only data changes
    // do.
    if (verb != QLatin1String("insert") && verb != QLatin1String("update") && verb != QLatin1String("delete"))
        return;
    writes_.append({verb, kind.section(QLatin1Char(' '), 1), params});
}

void OperationLog::transactionEnded(bool committed) {
    // Taken out with exchange, so the buffer starts empty for the next transaction whether or not
    // this one is logged.
    const QList<Write> writes = std::exchange(writes_, {});
    if (!committed || openingStore_) return;
    const QString line = describe(writes, session_.operatorCode);
    if (!line.isEmpty()) log_.write(QStringLiteral("业务"), line);
}

void OperationLog::statementFailed(const QString& sql, const QString& message) {
    log_.write(QStringLiteral("数据库错误"), statementKind(sql) + QStringLiteral("：") + message);
}
