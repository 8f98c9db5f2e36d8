/*
 * Saves the shop's parameters from the settings window. Each save first refuses an operator
 * without the s_qtsz grant, then checks the typed values. The value is then either written by one
 * update to the fy_qtcsb row or kept in the local settings file. writeParameters runs those
 * updates through writeAll and re-reads the parameters inside the same transaction into copies of
 * the session and settings. The copies replace the live ones only after the commit, so a refused
 * write leaves both as they were.
 */
#include "core/parameters_ops.h"

#include <cmath>

#include "core/grants.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/database.h"
#include "platform/escpos.h"
#include "platform/receipt_printer.h"
#include "platform/texts.h"

#include <QObject>

namespace {

// One statement, then the shared re-read; a database error comes back as the refusal. The row is
// read back inside the transaction, so a failed read undoes the write, and the values reach the
// session only once they are committed.
Outcome<QString> writeParameters(Services& s, const QString& sql, const Params& params, const QString& done) {
    // Copies, because writeAll may run the body again after a conflict or reconnect, and a failed
    // run must not leave half-loaded values in the live session.
    Session session = s.session;
    Settings settings = s.settings;
    const Outcome<Done> written = writeAll<Done>(
        s.db,
        [&]() -> Outcome<Done> {
            s.db.exec(sql, params);
            reloadParameters(s.db, session, settings);
            return Done{};
        },
        dbErrorMessage);
    if (!written) return written.refusal();
    s.session = session;
    s.settings = settings;
    // Saved because reloadParameters fills the settings copy as well as the session.
    s.settings.save();
    return done;
}

} // namespace

Row parameterRow(Services& s) {
    try {
        // A missing row and a database error both come back as an empty Row, so a caller cannot
        // tell them apart.
        return s.db.row("select * from fy_qtcsb ").value_or(Row());
    } catch (const DbError&) {
        return {};
    }
}

Outcome<QString> saveLowBalanceThreshold(Services& s, const QString& text) {
    if (auto refused = refusalWithoutGrant(s.session, "s_qtsz")) return *refused;
    // Blank text gets its own message before parsing; the second argument names the field the
    // refusal belongs to.
    if (text.trimmed().isEmpty()) return Outcome<QString>::refuse(tr("会员提醒金额不能为空！"), "dyetx");
    double v = 0;
    if (!parseNumber(text, &v))
        return Outcome<QString>::refuse(tr("会员余额提醒金额不是有效的数字！"), "dyetx");
    return writeParameters(s, "update fy_qtcsb set dyetx= :dyetx ", {{":dyetx", v}}, tr("设置成功！"));
}

Outcome<QString> savePointsRate(Services& s, const QString& text) {
    if (auto refused = refusalWithoutGrant(s.session, "s_qtsz")) return *refused;
    if (text.trimmed().isEmpty()) return Outcome<QString>::refuse(tr("信息不能为空！"), "dxhjezjf");
    double v = 0;
    if (!parseNumber(text, &v)) return Outcome<QString>::refuse(tr("积分金额不是有效的数字！"), "dxhjezjf");
    // Zero has its own message first; after it, 0.5 and 2.5 are refused by the whole-number rule
    // while 10 passes.
    if (v == 0) return Outcome<QString>::refuse(tr("不能设置为零"), "dxhjezjf");
    // Points are a whole division of the amount: the money per point is a whole number of yuan.
    if (v < 1 || v != std::floor(v))
        return Outcome<QString>::refuse(tr("积分金额必须是不小于1的整数！"), "dxhjezjf");
    return writeParameters(s, "update fy_qtcsb set dxhjezjf= :dxhjezjf ", {{":dxhjezjf", v}},
                           tr("设置成功！"));
}

Outcome<QString> saveCarryOver(Services& s, bool carry) {
    if (auto refused = refusalWithoutGrant(s.session, "s_qtsz")) return *refused;
    // The flag is stored as the text 是 or 否.
    return writeParameters(s, "update fy_qtcsb set strkz= :strkz ", {{":strkz", carry ? "是" : "否"}},
                           tr("设置成功！"));
}

Outcome<QString> saveReceiptParameters(Services& s, const ReceiptParameters& p) {
    if (auto refused = refusalWithoutGrant(s.session, "s_qtsz")) return *refused;
    // All six fields must be non-blank before any is parsed, so a blank copies field gets the
    // general message rather than the integer one.
    for (const QString* f :
         {&p.leftMargin, &p.shopName, &p.shopAddress, &p.shopPhone, &p.extraLine, &p.copies}) {
        if (f->trimmed().isEmpty()) return Outcome<QString>::refuse(tr("信息录入不全,不能保存！"));
    }
    bool okMargin = false, okCopies = false;
    // Margin and copies go to the store as integers; the four text fields are saved as typed,
    // untrimmed.
    const int margin = p.leftMargin.trimmed().toInt(&okMargin);
    const int copies = p.copies.trimmed().toInt(&okCopies);
    if (!okMargin) return Outcome<QString>::refuse(tr("打印左边距必须是整数！"), "dleft");
    if (!okCopies) return Outcome<QString>::refuse(tr("打印份数必须是整数！"), "dyfs");
    return writeParameters(
        s,
        "update fy_qtcsb set dleft= :dleft,strgsmc= :strgsmc,strgsdz= :strgsdz,strgsdh= :strgsdh,"
        "strqtxx= :strqtxx,dyfs= :dyfs ",
        {{":dleft", margin},
         {":strgsmc", p.shopName},
         {":strgsdz", p.shopAddress},
         {":strgsdh", p.shopPhone},
         {":strqtxx", p.extraLine},
         {":dyfs", copies}},
        tr("保存成功！"));
}

Outcome<QString> saveSmsPort(Services& s, const QString& text) {
    if (auto refused = refusalWithoutGrant(s.session, "s_qtsz")) return *refused;
    if (text.trimmed().isEmpty()) return Outcome<QString>::refuse(tr("串口不能为空！"), "icom");
    // The serial port lives only in the local settings file, stored trimmed.
    s.settings.icom = text.trimmed();
    s.settings.save();
    return tr("设置成功！");
}

Outcome<QString> saveSmsSignature(Services& s, const QString& text) {
    if (auto refused = refusalWithoutGrant(s.session, "s_qtsz")) return *refused;
    // Any text, empty included, is taken as the signature.
    s.settings.strdxgg = text;
    s.settings.save();
    return tr("设置成功！");
}

Outcome<QString> saveReceiptPrinter(Services& s, const ReceiptPrinterForm& form) {
    if (auto refused = refusalWithoutGrant(s.session, "s_qtsz")) return *refused;
    // Normalised before both the check and the store, so the saved connection is the form that was
    // parsed; in report mode an unparsable connection is stored without a check.
    const QString connection = PrinterAddress::normalise(form.connection);
    if (form.escpos && !PrinterAddress::parse(connection))
        return Outcome<QString>::refuse(tr("请填写小票打印机的连接，如 /dev/usb/lp0 或 192.168.1.100:9100！"),
                                        "receipt_device");
    const QString encoding =
        form.encoding.trimmed().isEmpty() ? QStringLiteral("GB18030") : form.encoding.trimmed();
    if (!escpos::TextEncoder(encoding).isValid())
        return Outcome<QString>::refuse(tr("无法识别的编码：") + encoding, "receipt_encoding");
    // Width is compared as trimmed text, so only 58 and 80 pass; 58.0 or 080 are refused.
    if (form.width.trimmed() != "58" && form.width.trimmed() != "80")
        return Outcome<QString>::refuse(tr("纸宽只能是 58 或 80 毫米！"), "receipt_width");
    s.settings.receipt_mode = form.escpos ? "escpos" : "report";
    s.settings.receipt_device = connection;
    s.settings.receipt_width = form.width.trimmed();
    s.settings.receipt_encoding = encoding;
    s.settings.receipt_drawer = form.drawer ? "true" : "false";
    // The new values are already in s.settings for this run even when the file could not be
    // written.
    if (!s.settings.save()) return Outcome<QString>::refuse(tr("无法写入设置文件：") + s.settings.path());
    return tr("设置成功！");
}

void setSmsEnabled(Services& s, bool enabled) {
    // Stored as Y or N in the local settings file.
    s.settings.strfdxr = enabled ? "Y" : "N";
    s.settings.save();
}
