#include "maintenance/init_ops.h"

#include "core/date_text.h"
#include "core/grants.h"
#include "core/operation.h"
#include "platform/database.h"
#include "platform/texts.h"

#include <QCoreApplication>

namespace {

const char* const kWalkIn = "0000";

void clearCards(Database& db) {
    const Params walkIn{{":fykh", QString::fromLatin1(kWalkIn)}};
    // What belonged to the cleared cards goes with them, so a new card given an old number
    // inherits no uses, events or appointments. An appointment may be booked under a number that
    // is no card at all; it belongs to no cleared card and stays.
    db.exec("delete from fy_csxhxmb_bak where fykh is null or fykh<> :fykh ", walkIn);
    db.exec("delete from fy_fydqtsxmb where fykh is null or fykh<> :fykh ", walkIn);
    db.exec("delete from x_yyb where khkh in (select fykh from fy_khkhb where fykh<> :fykh) ", walkIn);
    db.exec("delete from fy_khkhb where fykh<> :fykh  ", walkIn);
    db.exec("delete from fy_gsb where fykh<> :fykh ", walkIn);
}

void clearConsumption(Database& db, const QDate& upTo) {
    const Params date{{":rq0", upTo}};
    db.exec("delete from fy_xhhzb where drq<= :rq0 ", date);
    db.exec("delete from fy_xhmxb where drq<= :rq0 ", date);
    db.exec("delete from fy_sffsb where drq<= :rq0 ", date);
    db.exec("delete from yhczrz where drq<= :rq0 ", date);
}

// Categories no catalogue item uses; the two the pricing rules know stay.
void clearCategories(Database& db) {
    db.exec("delete from fy_splbszb where lbmc not in (:service, :product) "
            "and lbmc not in (select sslb from fy_spmcszb where sslb is not null) ",
            {{":service", QStringLiteral("服务类")}, {":product", QStringLiteral("产品类")}});
}

} // namespace

bool InitChoice::any() const {
    return cards || deposits || consumption || categories || goods || returns || stockIn || countItems ||
           reminders;
}

Outcome<Done> checkInit(const InitChoice& choice) {
    if (!choice.any()) return Outcome<Done>::refuse(tr("请至少钩选一项进行初始化！"));
    if (choice.consumption && !parseTypedDate(choice.upTo).isValid())
        return Outcome<Done>::refuse(tr("请输入正确的日期！"), "upTo");
    return Done{};
}

Outcome<Done> initializeData(Services& services, const InitChoice& choice) {
    if (auto refused = refusalWithoutGrant(services.session, "s_csh")) return *refused;
    const auto checked = checkInit(choice);
    if (!checked) return checked;
    Database& db = services.db;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        if (choice.cards) clearCards(db);
        if (choice.deposits) db.exec("delete from fy_czb ");
        if (choice.consumption) clearConsumption(db, parseTypedDate(choice.upTo));
        // The catalogue goes first, so that the categories it used are free to go too.
        if (choice.goods) db.exec("delete from fy_spmcszb ");
        if (choice.categories) clearCategories(db);
        if (choice.returns) db.exec("delete from fy_tkb ");
        if (choice.stockIn) db.exec("delete from fy_jhb ");
        // The pending list is this counter's own working list.
        if (choice.countItems) db.exec("delete from fy_csxhxmb ");
        if (choice.reminders) db.exec("delete from fy_spxhhtsb ");
        return Done{};
    });
}
