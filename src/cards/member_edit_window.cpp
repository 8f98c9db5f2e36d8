/*
 * Edits an existing member card in a dialog built around a MemberForm in edit mode. The
 * constructor lays out print, save and back buttons, then calls load, which fills the form's
 * choice lists and the card's fields. If the card cannot be loaded, the message is shown and save
 * and print are disabled. save sends the form's fields, with the card number pinned, to
 * updateMember; on success it emits cardsChanged and accepts. printVoucher previews one voucher
 * per configured receipt copy.
 */
#include "cards/member_edit_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards/card_issue_ops.h"
#include "cards/member_edit_ops.h"
#include "cards/member_form.h"
#include "core/session.h"
#include "platform/prompt.h"
#include "platform/report_output.h"

TFormxgfyk::TFormxgfyk(Services& services, const QString& fykh, QWidget* parent)
    : QDialog(parent), services_(services), fykh_(fykh),
      ownReports_(std::make_unique<DialogReportRenderer>(this)), reports_(ownReports_.get()) {
    setObjectName("TFormxgfyk");
    setWindowTitle(tr("修改会员信息"));
    // With only the title hint under CustomizeWindowHint, the title bar shows no close, minimise
    // or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    form_ = new MemberForm(services, this);
    form_->setEditMode();
    // Points change only through consumption and exchange; this window does not write them.
    form_->points()->setReadOnly(true);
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
    // No button becomes the default, so Enter inside a form field does not press save, print or
    // back.
    for (QPushButton* b : {print_, save_, back_})
        b->setAutoDefault(false);

    connect(save_, &QPushButton::clicked, this, &TFormxgfyk::save);
    connect(print_, &QPushButton::clicked, this, &TFormxgfyk::printVoucher);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    // load must run after form_, save_ and print_ exist, because a failed load disables those
    // buttons.
    load();
}

TFormxgfyk::~TFormxgfyk() = default;

void TFormxgfyk::load() {
    form_->loadChoices();
    const Outcome<MemberFields> fields = loadMemberFields(services_.db, fykh_);
    if (!fields) {
        services_.prompt.info(fields.message());
        save_->setEnabled(false);
        print_->setEnabled(false);
        return;
    }
    form_->setFields(fields.value());
}

void TFormxgfyk::save() {
    MemberFields fields = form_->fields();
    // The card number comes from the window, not the form, so the update always targets the card
    // the window was opened on.
    fields.fykh = fykh_;
    const Outcome<> saved = updateMember(services_, fields);
    if (!saved) {
        services_.prompt.info(saved.message());
        // The outcome names the field it refused; focusing it lets the operator correct it and
        // press save again without reopening.
        form_->focusField(saved.field());
        return;
    }
    services_.prompt.info(tr("修改成功！"));
    emit cardsChanged(fykh_);
    accept();
}

void TFormxgfyk::printVoucher() {
    const Outcome<CardVoucherData> data = cardVoucherData(services_, form_->fields(), false);
    if (!data) {
        services_.prompt.info(data.message());
        form_->focusField(data.field());
        return;
    }
    // Each copy is a separate preview, so a receiptCopies of zero or less previews nothing.
    for (int i = 0; i < services_.session.receiptCopies; ++i)
        reports_->preview(cardVoucher(services_.session, data.value()));
}
