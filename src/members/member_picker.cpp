/*
 * Implements the member picker and its two static entry points. choose always shows the picker.
 * pick first runs findMembers, takes a single match directly and opens the picker only for several
 * matches. Both read the stored row after the run.
 */
#include "members/member_picker.h"

#include "core/grid.h"
#include "members/card_list_ops.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

TFormdcxhfy::TFormdcxhfy(Services& services, const PagedQuery& cards, QWidget* parent)
    : PickerDialog("TFormdcxhfy", tr("会员卡信息"), QSize(560, 360), parent) {
    // setQuery fills the model from cards; read errors during later paging arrive through
    // readFailed and are shown as errors.
    model_ = new QueryModel(services.db, memberPickerColumns(), true, this);
    setModel(model_);
    connect(model_, &QueryModel::readFailed, this,
            [&services](const QString& m) { services.prompt.error(m); });
    if (const auto counted = model_->setQuery(cards); !counted) services.prompt.error(counted.message());
    addButtons(tr("返回"), "back", {}, true);
}

// Every row is accepted; the stored copy is what choose and pick return after the dialog closes.
bool TFormdcxhfy::chooseRow(const Row& row) {
    chosen_ = row;
    return true;
}

void TFormdcxhfy::cancel() {
    chosen_.reset();
    reject();
}

std::optional<Row> TFormdcxhfy::choose(Services& services, const PagedQuery& cards, QWidget* parent) {
    TFormdcxhfy picker(services, cards, parent);
    if (services.dialogs.run(picker) != QDialog::Accepted) return std::nullopt;
    return picker.chosen();
}

TFormdcxhfy::Choice TFormdcxhfy::pick(Services& services, const PagedQuery& cards, QWidget* parent) {
    const auto found = findMembers(services.db, cards);
    if (!found) {
        services.prompt.error(found.message());
        return {Choice::Failed, {}};
    }
    if (found->count == 0) {
        services.prompt.info(tr("没有您需要查询的数据！"));
        return {Choice::NotFound, {}};
    }
    if (found->single) return {Choice::Chosen, *found->single};
    TFormdcxhfy picker(services, cards, parent);
    // The check on chosen() treats an accepted dialog that stored no row as cancelled.
    if (services.dialogs.run(picker) != QDialog::Accepted || !picker.chosen()) return {Choice::Cancelled, {}};
    return {Choice::Chosen, *picker.chosen()};
}
