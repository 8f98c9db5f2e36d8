/*
 * Builds the shared layout of the member windows: a MemberForm above a row of print, save and back
 * buttons. Print goes to printVoucher, back to reject and save to the subclass's save.
 * printVoucher turns the form's fields into voucher data through cardVoucherData and previews it
 * through the receipt service.
 */
#include "cards/issue/member_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards/issue/card_issue_ops.h"
#include "cards/issue/card_voucher.h"
#include "cards/issue/member_form.h"
#include "core/session.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"
#include "platform/report.h"

MemberDialog::MemberDialog(Services& services, const QString& objectName, const QString& caption,
                           QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // Customizing with only the title hint leaves the window without close, minimize or maximize
    // buttons, so it is left through 返回.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    form_ = new MemberForm(services, this);
    layout->addWidget(form_);
    auto* buttons = new QHBoxLayout;
    print_ = new QPushButton(tr("打印会员信息"), this);
    save_ = new QPushButton(tr("保存"), this);
    back_ = new QPushButton(tr("返回"), this);
    buttons->addWidget(print_);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(back_);
    layout->addLayout(buttons);
    // With auto-default off, Enter in a form field does not press a button; the form's own filter
    // moves the focus instead.
    for (QPushButton* b : {print_, save_, back_})
        b->setAutoDefault(false);

    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(print_, &QPushButton::clicked, this, &MemberDialog::printVoucher);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
}

void MemberDialog::printVoucher() {
    const bool newCard = voucherForNewCard();
    const Outcome<CardVoucherData> data = cardVoucherData(services_, form_->fields(), newCard);
    // A refusal is shown, the focus goes to the field it names, and nothing is previewed.
    if (!data) {
        services_.prompt.info(data.message());
        form_->focusField(data.field());
        return;
    }
    // For a new card an empty points field is shown as 0 once the data has passed.
    if (newCard && form_->points()->text().trimmed().isEmpty()) form_->points()->setText("0");
    // A receiptCopies of 0 or less previews nothing; 2 previews the same voucher twice.
    for (int i = 0; i < services_.session.receiptCopies; ++i)
        services_.receipts.preview(cardVoucher(services_.session, data.value()));
}
