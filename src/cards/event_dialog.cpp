/*
 * Runs a dialog for one dated event of a member: an editable list of names filled from the
 * database, a due-date field and a remark. The opener calls prepareAdd or prepareChange before
 * showing it, and both reload the names. Confirm reads the card number and member name through the
 * opener's callbacks at that moment and passes all five values to saveMemberEvent. It then either
 * shows the refusal and focuses the field it names, or clears the form and accepts.
 */
#include "cards/event_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards/member_event_ops.h"
#include "core/date_picker.h"
#include "platform/clock.h"
#include "platform/prompt.h"

TFormxzsj::TFormxzsj(Services& services, std::function<QString()> cardNumber,
                     std::function<QString()> memberName, QWidget* parent)
    : QDialog(parent), services_(services), cardNumber_(std::move(cardNumber)),
      memberName_(std::move(memberName)) {
    setObjectName("TFormxzsj");
    setWindowTitle(tr("事件新增"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QComboBox(this);
    name_->setObjectName("sjmc");
    name_->setEditable(true);
    // Typed names stay in the edit text and never join the list; the list changes only when
    // loadNames reads it again.
    name_->setInsertPolicy(QComboBox::NoInsert);
    due_ = new DateField(services.clock, this);
    due_->setObjectName("dqrq");
    remark_ = new QLineEdit(this);
    remark_->setObjectName("bzsm");
    form->addRow(tr("事件名称"), name_);
    form->addRow(tr("到期时间"), due_);
    form->addRow(tr("备注说明"), remark_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    confirm_ = new QPushButton(tr("确定"), this);
    back_ = new QPushButton(tr("返回"), this);
    // Neither button becomes the dialog's default when it takes focus.
    confirm_->setAutoDefault(false);
    back_->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(back_);
    layout->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, &TFormxzsj::confirm);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    connect(due_, &DateField::picked, remark_, [this] { remark_->setFocus(); });
}

void TFormxzsj::loadNames() {
    name_->clear();
    name_->addItems(eventNames(services_.db));
}

void TFormxzsj::prepareAdd() {
    loadNames();
    name_->setCurrentIndex(-1);
    name_->setEditText(QString());
    due_->setDate(services_.clock.today());
    remark_->clear();
}

void TFormxzsj::prepareChange(const QString& name, const QString& due, const QString& remark) {
    loadNames();
    name_->setEditText(name);
    due_->setText(due);
    remark_->setText(remark);
}

void TFormxzsj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    name_->setFocus();
}

void TFormxzsj::confirm() {
    const MemberEvent e{cardNumber_(), memberName_(), name_->currentText(), due_->text(), remark_->text()};
    const Outcome<EventSaved> saved = saveMemberEvent(services_, e);
    if (!saved) {
        services_.prompt.info(saved.message());
        // These field names match the object names given to the widgets in the constructor.
        if (saved.field() == "dqrq") due_->setFocus();
        if (saved.field() == "sjmc") name_->setFocus();
        return;
    }
    // Reloaded so that a name first used in this save is offered the next time.
    loadNames();
    name_->setEditText(QString());
    remark_->clear();
    accept();
}
