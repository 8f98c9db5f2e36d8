/*
 * Builds the member recharge dialog from the card list's current row and drives one recharge of
 * that card. Read-only card fields sit above three entry fields: charged, credited and remark.
 * When the focus leaves the charged field, the credited field is filled from the offer of the
 * hidden `yhfs` scheme. "保存" checks the entries, then runs the charge window TFormjffs2. The
 * dialog is accepted if that window produced a result and rejected otherwise. "打印小票" only previews
 * a receipt, and "查看交费记录" opens the deposit query window TFormczcx.
 */
#include "cards/deposits/recharge_window.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards/deposits/recharge_charge.h"
#include "cards/deposits/recharge_ops.h"
#include "cards/deposits/recharge_query_window.h"
#include "core/key_filter.h"
#include "core/money.h"
#include "core/session.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"
#include "platform/report.h"

// Every card field goes into fields_ under its column name, so field(), fillCredited, save and
// printReceipt can reach it by that name.
TFormfyxf::TFormfyxf(Services& services, const Row& card, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName("TFormfyxf");
    setWindowTitle(tr("会员续费"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* group = new QGroupBox(tr("会员卡信息"), this);
    auto* grid = new QGridLayout(group);
    // The entry with an empty caption gets no label or grid cell, but it is still stored in
    // fields_ so fillCredited can read the scheme name from it.
    const QList<std::pair<const char*, QString>> shown{{"fykh", tr("会员卡号")},   {"fyxm", tr("会员姓名")},
                                                       {"yhfssm", tr("优惠方式")}, {"kxhje", tr("卡内余额")},
                                                       {"fydj", tr("会员等级")},   {"yhfs", QString()}};
    // Counts only the visible fields, two per grid row. For example, i = 3 goes to row 1, columns
    // 2 (label) and 3 (edit); the five visible fields fill rows 0 to 2, with the last row holding
    // only one pair.
    int i = 0;
    for (const auto& [name, caption] : shown) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setMinimumWidth(180);
        const QVariant value = card.value(name);
        // Double values are formatted with shortestText; every other type is shown through
        // toString.
        edit->setText(value.typeId() == QMetaType::Double ? shortestText(value.toDouble())
                                                          : value.toString());
        fields_.insert(name, edit);
        if (caption.isEmpty()) {
            edit->hide(); // the scheme name the offer is read from
            continue;
        }
        grid->addWidget(new QLabel(caption, group), i / 2, (i % 2) * 2);
        grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    layout->addWidget(group);

    auto* entry = new QFormLayout;
    charged_ = new QLineEdit(this);
    charged_->setObjectName("charged");
    credited_ = new QLineEdit(this);
    credited_->setObjectName("credited");
    remark_ = new QLineEdit(this);
    remark_->setObjectName("remark");
    // Typing in both amount fields is limited by the SignedDecimal key filter; the amounts
    // themselves are only checked later, by checkRecharge or parseMoney.
    installKeyFilter(charged_, KeyFilter::SignedDecimal);
    installKeyFilter(credited_, KeyFilter::SignedDecimal);
    entry->addRow(tr("收费金额"), charged_);
    entry->addRow(tr("实际续费"), credited_);
    entry->addRow(tr("备注说明"), remark_);
    layout->addLayout(entry);

    auto* row = new QHBoxLayout;
    // Buttons are stored under their untranslated caption, so the connects below and button() look
    // them up by source text, whatever tr() shows.
    for (const char* caption : {"打印小票", "保存", "返回", "查看交费记录"}) {
        auto* b = new QPushButton(tr(caption), this);
        b->setAutoDefault(false);
        buttons_.insert(QString::fromUtf8(caption), b);
        row->addWidget(b);
    }
    layout->addLayout(row);

    // The dialog filters these three edits so it can react to focus-out and to Enter in
    // eventFilter.
    for (QLineEdit* e : {charged_, credited_, remark_})
        e->installEventFilter(this);
    connect(buttons_["打印小票"], &QPushButton::clicked, this, &TFormfyxf::printReceipt);
    connect(buttons_["保存"], &QPushButton::clicked, this, &TFormfyxf::save);
    connect(buttons_["返回"], &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons_["查看交费记录"], &QPushButton::clicked, this, &TFormfyxf::showDeposits);
}

QLineEdit* TFormfyxf::field(const QString& name) const {
    return fields_.value(name);
}

QPushButton* TFormfyxf::button(const QString& caption) const {
    return buttons_.value(caption);
}

// Focus-out is not consumed, so the base filter still sees it. Return or Enter moves the focus
// charged → credited → remark. The key is consumed on the first two edits and passed on for
// remark, so Enter reaches the dialog only from the remark field.
bool TFormfyxf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == charged_) {
        fillCredited();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == charged_) credited_->setFocus();
            if (watched == credited_) remark_->setFocus();
            return watched != remark_;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// An empty charged field leaves the credited field as it is. So does an empty result from
// creditedForCharge, meaning the amount typed there stays. A database error is only shown as a
// message.
void TFormfyxf::fillCredited() {
    if (charged_->text().trimmed().isEmpty()) return;
    try {
        if (const auto credited = creditedForCharge(services_.db, fields_["yhfs"]->text(), charged_->text()))
            credited_->setText(*credited);
    } catch (const DbError& e) {
        services_.prompt.error(e.message());
    }
}

// checkRecharge names the field that failed as "charged" or "credited"; the focus goes to that
// field, and any other refusal only shows its message.
void TFormfyxf::save() {
    const auto checked = checkRecharge({fields_["fykh"]->text(), charged_->text(), credited_->text()});
    if (!checked) {
        services_.prompt.info(checked.message());
        if (checked.field() == "charged") charged_->setFocus();
        if (checked.field() == "credited") credited_->setFocus();
        return;
    }
    // The credited field is overwritten with the checked text before the charge window sees it, so
    // both show the same amount.
    credited_->setText(checked->creditedText);
    // The charged amount is passed trimmed, while the remark is passed as typed.
    TFormjffs2 charge(services_, fields_["fykh"]->text(), charged_->text().trimmed(), checked->creditedText,
                      remark_->text(), this);
    services_.dialogs.run(charge);
    recharged_ = charge.result().has_value();
    // Confirmed or not, the recharge of this card ends with its charge window.
    if (recharged_)
        accept();
    else
        reject();
}

// Checks the card number, charged amount and credited amount in that order and stops at the first
// empty one. The receipt is built from the credited amount only; the charged amount just has to be
// present.
void TFormfyxf::printReceipt() {
    if (fields_["fykh"]->text().trimmed().isEmpty()) {
        services_.prompt.info(tr("会员卡不能为空！"));
        return;
    }
    if (charged_->text().trimmed().isEmpty()) {
        services_.prompt.info(tr("续费金额不能为空！"));
        charged_->setFocus();
        return;
    }
    if (credited_->text().trimmed().isEmpty()) {
        services_.prompt.info(tr("实际续费金额不能为空！"));
        credited_->setFocus();
        return;
    }
    // MoneySign::Any lets a negative credited amount through to the preview.
    const auto credited = parseMoney(credited_->text().trimmed(), MoneySign::Any);
    if (!credited) {
        services_.prompt.info(moneyRefusal(tr("实际续费"), credited_->text().trimmed()));
        credited_->setFocus();
        return;
    }
    const auto receipt =
        rechargePreviewReceipt(services_, fields_["fykh"]->text(), *credited, tr("充值金额"));
    if (!receipt) {
        services_.prompt.error(receipt.message());
        return;
    }
    // Previews the same document receiptCopies times; a count of zero or less previews nothing.
    for (int copy = 0; copy < services_.session.receiptCopies; ++copy)
        services_.receipts.preview(receipt.value());
}

// The query window runs to its end, and nothing from it flows back into this dialog.
void TFormfyxf::showDeposits() {
    TFormczcx query(services_, this);
    services_.dialogs.run(query);
}
