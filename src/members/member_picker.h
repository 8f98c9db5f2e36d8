#pragma once

#include <functional>
#include <optional>

#include "core/picker_dialog.h"
#include "core/services.h"
#include "platform/database.h"

class QueryModel;
struct PagedQuery;

// TFormdcxhfy "会员卡信息": the member picker over the cards a look-up found. "确定", a double
// click or Enter in the grid choose the current row; "返回" chooses nothing.
class TFormdcxhfy : public PickerDialog {
    Q_OBJECT
  public:
    // The picker reads the found cards page by page, so a look-up matching most members opens
    // at once.
    TFormdcxhfy(Services& services, const PagedQuery& cards, QWidget* parent = nullptr);

    QueryModel* model() const { return model_; }

    // The chosen card's row, once the picker returned yes.
    std::optional<Row> chosen() const { return chosen_; }
    QString chosenFykh() const { return chosen_ ? chosen_->value("fykh").toString() : QString(); }

    void cancel();

    // Shows the picker over the cards and returns the chosen row, or nothing on "返回".
    static std::optional<Row> choose(Services& services, const PagedQuery& cards, QWidget* parent = nullptr);

    // The look-up of the counter and appointment windows: no card found says "没有您需要查询的数据！",
    // one card is taken at once, several open the picker. A
    // failed read shows the database's message and chooses nothing.
    struct Choice {
        enum Kind { NotFound, Chosen, Cancelled, Failed } kind;
        Row card;
    };
    static Choice pick(Services& services, const PagedQuery& cards, QWidget* parent = nullptr);

  protected:
    bool chooseRow(const Row& row) override;
    void back() override { cancel(); }

  private:
    QueryModel* model_;
    std::optional<Row> chosen_;
};
