/*
 * Drives the card issue dialog. Each time it is shown it empties the pending count-item list and
 * reloads it. The count-item buttons open the count dialog and afterwards reload the whole pending
 * list. save checks the fields, runs the charge window for deposit plus count items, and calls
 * issueCard only when a payment was recorded. Every save attempt ends by emitting cardsChanged
 * with the issued number or an empty one.
 */
#include "cards/issue/card_issue_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "cards/issue/card_issue_charge.h"
#include "cards/issue/card_issue_ops.h"
#include "cards/issue/count_item_dialog.h"
#include "cards/issue/count_item_ops.h"
#include "cards/issue/member_form.h"
#include "core/money.h"
#include "core/rows_model.h"
#include "core/session.h"
#include "members/event_dialog.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"

namespace {

// The row to act on: -1 for an empty grid, otherwise the current row, falling back to the first
// row when the grid has no current index.
int currentRow(QTableView* grid, RowsModel* model) {
    if (model->rowCount() == 0) return -1;
    const int row = grid->currentIndex().row();
    return row >= 0 ? row : 0;
}

} // namespace

TFormxzfyk::TFormxzfyk(Services& services, QWidget* parent)
    : MemberDialog(services, "TFormxzfyk", tr("会员卡信息"), parent) {
    connect(form_->addCountButton(), &QPushButton::clicked, this, &TFormxzfyk::addCountItem);
    connect(form_->changeCountButton(), &QPushButton::clicked, this, &TFormxzfyk::changeCountItem);
    connect(form_->deleteCountButton(), &QPushButton::clicked, this, &TFormxzfyk::deleteCountItem);
    // Switching tabs refreshes the count items for the typed card number and the reminders.
    connect(form_->tabs(), &QTabWidget::currentChanged, this, [this] {
        reloadCountItems(false);
        form_->events()->reload();
    });
}

void TFormxzfyk::reset() {
    form_->loadChoices();
    form_->clear();
}

void TFormxzfyk::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Count items left from an earlier card would otherwise be charged to this one.
    clearPendingCountItems(services_.db);
    reloadCountItems(false);
    form_->events()->reload();
    form_->cardNumber()->setFocus();
}

bool TFormxzfyk::requireCardNumber() {
    if (!form_->cardNumber()->text().trimmed().isEmpty()) return true;
    services_.prompt.info(tr("会员卡号不能为空！"));
    form_->cardNumber()->setFocus();
    return false;
}

// false shows only rows for the trimmed card number on screen. On a database error the message is
// shown and setRows is never reached, so the grid keeps its rows.
void TFormxzfyk::reloadCountItems(bool allRows) {
    try {
        form_->countModel()->setRows(
            allRows ? pendingCountItems(services_.db)
                    : pendingCountItems(services_.db, form_->cardNumber()->text().trimmed()));
    } catch (const DbError& e) {
        services_.prompt.error(e.message());
    }
}

void TFormxzfyk::save() {
    const MemberFields fields = form_->fields();
    const Outcome<CheckedCardIssue> checked = checkCardIssue(services_, fields);
    if (!checked) {
        services_.prompt.info(checked.message());
        form_->focusField(checked.field());
        return;
    }

    TFormjffsbk charge(services_, checked->deposit, checked->countAmount, this);
    // A payment counts only when the dialog was accepted and the charge window recorded one.
    const bool paid = services_.dialogs.run(charge) == QDialog::Accepted && charge.paymentRecorded();
    QString issued;
    // Without a payment, the count items bought for this attempt are dropped, and the form is
    // reset below.
    if (!paid) {
        clearPendingCountItems(services_.db);
    } else {
        const Outcome<CardIssueResult> result = issueCard(services_, fields, *charge.payment());
        if (!result) {
            // Nothing was written: the typed card stays on screen to be corrected and saved again.
            services_.prompt.error(result.message());
            form_->focusField(result.field());
            // Nothing was issued, so listeners get an empty number while the form is kept.
            emit cardsChanged(QString());
            return;
        }
        issued = result->fykh;
        // The drawer opens only after the card is written, and only for payments that take cash.
        if (takesCash(*charge.payment())) services_.receipts.openDrawer();
    }
    // After an issued card or an abandoned payment the form is cleared for the next card. The
    // reload then filters by the now empty card number.
    reset();
    reloadCountItems(false);
    form_->events()->reload();
    emit cardsChanged(issued);
    form_->cardNumber()->setFocus();
}

void TFormxzfyk::addCountItem() {
    if (!requireCardNumber()) return;
    // The card number and name are passed as lambdas, so they are read when the dialog saves, not
    // when it opens.
    TFormxzfwcs dialog(
        services_, [this] { return form_->cardNumber()->text().trimmed(); },
        [this] { return form_->name()->text().trimmed(); }, this);
    dialog.prepareAdd();
    services_.dialogs.run(dialog);
    // After any change all pending rows are shown, not only those of the typed card number.
    reloadCountItems(true);
}

void TFormxzfyk::changeCountItem() {
    const int row = currentRow(form_->countGrid(), form_->countModel());
    if (row < 0 || !requireCardNumber()) return;
    const Row item = form_->countModel()->rowAt(row);
    TFormxzfwcs dialog(
        services_, [this] { return form_->cardNumber()->text().trimmed(); },
        [this] { return form_->name()->text().trimmed(); }, this);
    dialog.prepareChange(item.value("fwmc").toString(), item.value("sslb").toString(),
                         shortestText(item.value("kycs").toDouble()),
                         shortestText(item.value("bcjf").toDouble()));
    services_.dialogs.run(dialog);
    reloadCountItems(true);
}

// Deleting needs no card number, only a selected row and a yes to the question; the row is removed
// by its iid.
void TFormxzfyk::deleteCountItem() {
    const int row = currentRow(form_->countGrid(), form_->countModel());
    if (row < 0) return;
    const Row item = form_->countModel()->rowAt(row);
    if (!services_.prompt.ask(tr("您确定要删除名称为：") + item.value("fwmc").toString() + tr("的记录吗？")))
        return;
    const Outcome<> deleted = deletePendingCountItem(services_.db, item.value("iid").toLongLong());
    if (!deleted) services_.prompt.error(deleted.message());
    reloadCountItems(true);
}
