/*
 * Registers the s_fyxh menu entry. The entry builds the consumption counter window, adds count use
 * and points exchange to it, and gives it an 账户明细 operation.
 */
#include "consumption/consumption_install.h"

#include "accounts/accounts_install.h"

#include "consumption/consumption_window.h"
#include "consumption/count_use_window.h"
#include "consumption/exchange_window.h"
#include "core/main_window.h"

void installConsumption(MainWindow& main) {
    main.registerWindow("s_fyxh", [](MainWindow& m) {
        auto* counter = new TFormfykh(m.services());
        installCountUse(*counter, m.services());
        installPointsExchange(*counter);
        // The statement of the card on screen.
        counter->setOperation("账户明细", [](TFormfykh& w) {
            // memberShown() is dereferenced without a check, so this operation assumes a member is
            // on screen.
            openAccountStatement(w.services(), w.memberShown()->value("fykh").toString(), &w);
        });
        return counter;
    });
}
