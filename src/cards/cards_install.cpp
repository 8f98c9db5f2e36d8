/*
 * Wires the card operations into the card list and registers the card windows with the main
 * window. `installCardOperations` gives each named operation a lambda that follows the same order.
 * A refusal check runs first: the walk-in card, a missing or lost card, or a database error. Then
 * the matching modal window opens through `services().dialogs`. Where an operation can change what
 * the list shows, the list is reloaded afterwards. `installCards` registers "s_fygl", whose
 * factory builds the list and installs these operations before returning it, and "s_drfy".
 */
#include "cards/cards_install.h"

#include "cards/deposits/recharge_ops.h"
#include "cards/deposits/recharge_window.h"
#include "cards/deposits/renewal_ops.h"
#include "cards/deposits/renewal_window.h"
#include "cards/import/member_import_window.h"
#include "cards/issue/count_item_ops.h"
#include "cards/lifecycle/card_loss_cancel_window.h"
#include "cards/lifecycle/card_loss_ops.h"
#include "cards/lifecycle/card_loss_window.h"
#include "cards/lifecycle/card_replacement_window.h"
#include "cards/lifecycle/card_return_query_window.h"
#include "cards/lifecycle/card_return_window.h"
#include "cards/manage/card_management_window.h"
#include "core/main_window.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <functional>

namespace {

// The walk-in card is system data: none of these windows opens on it.
bool refusedWalkIn(TFormfykgl& list, const Row& card) {
    // The walk-in test looks only at the card number, so this check never reaches the database.
    const auto refusal = walkInCardRefusal(card.value("fykh").toString());
    if (refusal) list.services().prompt.warn(refusal->message);
    return refusal.has_value();
}

// Recharge and renewal refuse a lost card before their windows open; recharge refuses the walk-in
// card too, which keeps no balance, while its count items may be renewed.
bool refused(TFormfykgl& list, const std::function<std::optional<Refusal>(Database&)>& why) {
    // `why` is any check that may query the database; a non-empty result is shown as a warning and
    // stops the operation.
    try {
        const auto refusal = why(list.services().db);
        if (refusal) list.services().prompt.warn(refusal->message);
        return refusal.has_value();
    } catch (const DbError& e) {
        // A check that fails with a database error is also treated as a refusal, so no window
        // opens on a card whose state could not be read.
        list.services().prompt.error(e.message());
        return true;
    }
}

bool refusedRecharge(TFormfykgl& list, const Row& card) {
    return refused(list, [&](Database& db) {
        // Refuses the walk-in card with the recharge message, and refuses a card that is missing
        // or reported lost.
        return cardOperationRefusal(db, card.value("fykh").toString(), walkInRechargeMessage());
    });
}

bool refusedRenewal(TFormfykgl& list, const Row& card) {
    // Renewal uses its own rule, `renewalRefusal`, rather than `cardOperationRefusal`.
    return refused(list, [&](Database& db) { return renewalRefusal(db, card.value("fykh").toString()); });
}

} // namespace

void installCardOperations(TFormfykgl& list) {
    // The list is reloaded at the card number whether or not the operator confirmed in the window,
    // so the row reflects whatever was written.
    list.setCardOperation(QStringLiteral("会员续费"), [](TFormfykgl& l, const Row& card) {
        if (refusedRecharge(l, card)) return;
        TFormfyxf window(l.services(), card, &l);
        l.services().dialogs.run(window);
        l.reloadAt(card.value("fykh").toString());
    });
    list.setCardOperation(QStringLiteral("计次卡续费"), [](TFormfykgl& l, const Row& card) {
        if (refusedRenewal(l, card)) return;
        // The pending list starts empty for the card being renewed.
        clearPendingCountItems(l.services().db);
        TFormjcxf window(l.services(), card, &l);
        l.services().dialogs.run(window);
        l.reloadAt(card.value("fykh").toString());
    });
    list.setCardOperation(QStringLiteral("会员卡挂失"), [](TFormfykgl& l, const Row& card) {
        // The loss and loss-cancel windows are followed by no reload.
        if (refusedWalkIn(l, card)) return;
        TFormfygs window(l.services(), card, &l);
        l.services().dialogs.run(window);
    });
    list.setCardOperation(QStringLiteral("会员卡解挂失"), [](TFormfykgl& l, const Row& card) {
        if (refusedWalkIn(l, card)) return;
        TFormjgs window(l.services(), card, &l);
        l.services().dialogs.run(window);
    });
    list.setCardOperation(QStringLiteral("会员补办卡"), [](TFormfykgl& l, const Row& card) {
        if (refusedWalkIn(l, card)) return;
        TFormgsbb window(l.services(), card, &l);
        l.services().dialogs.run(window);
        // The list reloads only when the window reports a replacement card number, and it reloads
        // at that number. An empty number means nothing was replaced, and the list is left as it
        // was.
        if (!window.replacedBy().isEmpty()) l.reloadAt(window.replacedBy());
    });
    list.setCardOperation(QStringLiteral("退卡管理"), [](TFormfykgl& l, const Row& card) {
        if (refusedWalkIn(l, card)) return;
        TFormtkgl window(l.services(), card, &l);
        l.services().dialogs.run(window);
        // Returned or not, the list comes back whole, on the last card.
        l.reloadAllToLast();
    });
    // The return query ignores the selected card and runs no refusal check, so it opens on any
    // row, including the walk-in card.
    list.setCardOperation(QStringLiteral("退卡查询"), [](TFormfykgl& l, const Row&) {
        TFormtkcx window(l.services(), &l);
        l.services().dialogs.run(window);
    });
}

void installCards(MainWindow& main) {
    main.registerWindow("s_fygl", [](MainWindow& m) {
        // The operations are installed before the list is returned, so the main window receives a
        // list whose operations are already set.
        auto* list = new TFormfykgl(m.services());
        installCardOperations(*list);
        return list;
    });
    main.registerWindow("s_drfy", [](MainWindow& m) { return new TFormdrfy(m.services()); });
}
