#pragma once

#include <functional>

#include "cards/issue/member_dialog.h"
#include "platform/database.h"

// TFormxzfyk "会员卡信息": the member's data, first deposit, pending count items and due
// reminders; "保存" checks, takes the payment in the card issue charge window and issues the card.
// The window stays open for the next card until "返回".
class TFormxzfyk : public MemberDialog {
    Q_OBJECT
  public:
    explicit TFormxzfyk(Services& services, QWidget* parent = nullptr);

    // Reloads the level and scheme lists, clears every field and presets the join date.
    void reset();

    void save() override;

  signals:
    // After every save attempt: the issued card, or empty when none was issued.
    void cardsChanged(const QString& lastCard);

  protected:
    void showEvent(QShowEvent* event) override;
    bool voucherForNewCard() const override { return true; }

  private:
    void addCountItem();
    void changeCountItem();
    void deleteCountItem();
    void reloadCountItems(bool allRows);
    bool requireCardNumber();
};
