/*
 * Builds the appointment form once and switches it between adding and changing: changing_ stays
 * empty for a new appointment and holds the row's iid after prepareChange(). save() gathers the
 * widgets through fields() and hands them to addAppointment or changeAppointment. A refusal is
 * shown, and focusField() moves the cursor to the field it names. After an add the form is reset
 * for the next booking, while a change closes the dialog. The hidden djh_ carries the number of
 * the appointment being changed, so saved() can report it.
 */
#include "reminders/appointment_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "basicdata/employee_ops.h"
#include "core/date_picker.h"
#include "core/schema.h"
#include "members/card_list_ops.h"
#include "members/member_picker.h"
#include "platform/clock.h"
#include "platform/prompt.h"

TFormxzyy::TFormxzyy(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("TFormxzyy");
    setWindowTitle(tr("编辑预约"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    setMinimumWidth(460);

    // Line edits are limited to the width schema::columnWidth gives for that x_yyb column; a width
    // of zero or less leaves them unlimited.
    auto limited = [this](const char* name, const char* column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (const int width = schema::columnWidth("x_yyb", QString::fromLatin1(column)); width > 0)
            edit->setMaxLength(width);
        return edit;
    };
    khkh_ = limited("khkh", "khkh");
    lookUp_ = new QPushButton(">>>", this);
    lookUp_->setObjectName("lookUp");
    lookUp_->setAutoDefault(false);
    lookUp_->setMaximumWidth(40);
    khmc_ = limited("khmc", "khmc");
    date_ = new DateField(services.clock, this);
    date_->setObjectName("date");
    time_ = new QTimeEdit(this);
    time_->setObjectName("time");
    time_->setDisplayFormat("HH:mm:ss");
    tell_ = limited("tell", "tell");
    addr_ = limited("addr", "addr");
    jsxm_ = new QComboBox(this);
    jsxm_->setObjectName("jsxm");
    jsxm_->setEditable(true);
    // Typed names stay text only and are never added to the list.
    jsxm_->setInsertPolicy(QComboBox::NoInsert);
    if (const int width = schema::columnWidth("x_yyb", "jsxm"); width > 0)
        jsxm_->lineEdit()->setMaxLength(width);
    sfjs_ = new QComboBox(this);
    sfjs_->setObjectName("sfjs");
    sfjs_->addItems({QStringLiteral("是"), QStringLiteral("否")});
    djh_ = new QLineEdit(this);
    djh_->setObjectName("djh");
    // Hidden and read-only: only prepareChange() fills it, and save() reads it for saved() in
    // change mode.
    djh_->setReadOnly(true);
    djh_->hide();

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(new QLabel(tr("会员卡号"), this), row, 0, Qt::AlignRight);
    auto* cardRow = new QHBoxLayout;
    cardRow->addWidget(khkh_);
    cardRow->addWidget(lookUp_);
    form->addLayout(cardRow, row++, 1);
    form->addWidget(new QLabel(tr("会员名称"), this), row, 0, Qt::AlignRight);
    form->addWidget(khmc_, row++, 1);
    form->addWidget(new QLabel(tr("预约时间"), this), row, 0, Qt::AlignRight);
    auto* whenRow = new QHBoxLayout;
    whenRow->addWidget(date_, 1);
    whenRow->addWidget(time_);
    form->addLayout(whenRow, row++, 1);
    form->addWidget(new QLabel(tr("联系电话"), this), row, 0, Qt::AlignRight);
    form->addWidget(tell_, row++, 1);
    form->addWidget(new QLabel(tr("地址"), this), row, 0, Qt::AlignRight);
    form->addWidget(addr_, row++, 1);
    form->addWidget(new QLabel(tr("服务员工"), this), row, 0, Qt::AlignRight);
    form->addWidget(jsxm_, row++, 1);
    form->addWidget(new QLabel(tr("是否结束"), this), row, 0, Qt::AlignRight);
    form->addWidget(sfjs_, row++, 1);

    save_ = new QPushButton(tr("保存"), this);
    save_->setObjectName("save");
    cancel_ = new QPushButton(tr("取消"), this);
    cancel_->setObjectName("cancel");
    reset_ = new QPushButton(tr("重填"), this);
    reset_->setObjectName("reset");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {save_, cancel_, reset_}) {
        // Not auto-default, so pressing Enter while typing in a field clicks none of these
        // buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(djh_);
    layout->addLayout(buttons);

    connect(lookUp_, &QPushButton::clicked, this, &TFormxzyy::lookUpMember);
    connect(save_, &QPushButton::clicked, this, &TFormxzyy::save);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset_, &QPushButton::clicked, this, &TFormxzyy::reset);
    // Picking a date moves the focus on to the time.
    connect(date_, &DateField::picked, time_, [this] { time_->setFocus(); });
}

void TFormxzyy::loadEmployees() {
    // The typed name is kept across the reload and put back with no list entry selected; when the
    // load fails, the error is shown and the list stays empty.
    const QString typed = jsxm_->currentText();
    jsxm_->clear();
    const Outcome<QStringList> names = employeeNames(services_.db);
    if (!names) {
        services_.prompt.error(names.message(), names.refusal().caption);
        return;
    }
    jsxm_->addItems(names.value());
    jsxm_->setCurrentIndex(-1);
    jsxm_->setEditText(typed);
}

void TFormxzyy::reset() {
    for (QLineEdit* e : {khkh_, khmc_, tell_, addr_, djh_})
        e->clear();
    date_->setDate(services_.clock.today());
    time_->setTime(services_.clock.now().time());
    jsxm_->setEditText(QString());
    // The edit text is emptied first, so loadEmployees() puts back an empty name.
    loadEmployees();
    sfjs_->setCurrentText(QStringLiteral("否"));
    khkh_->setFocus();
}

void TFormxzyy::prepareChange(const Row& row) {
    reset();
    reset_->hide();
    // Set only here and never cleared by reset(), so from now on save() updates this iid.
    changing_ = row.value("iid").toLongLong();
    const Appointment a = appointmentFromRow(row);
    khkh_->setText(a.khkh);
    khmc_->setText(a.khmc);
    // The date arrives as the yyyy-MM-dd text appointmentFromRow makes, or empty when the stored
    // date was not valid.
    date_->setText(a.date);
    time_->setTime(a.time);
    tell_->setText(a.tell);
    addr_->setText(a.addr);
    jsxm_->setEditText(a.jsxm);
    sfjs_->setCurrentText(a.sfjs);
    djh_->setText(row.value("djh").toString());
}

Appointment TFormxzyy::fields() const {
    // Aggregate initialisation, so this order must follow the declaration order of Appointment's
    // members.
    return {khkh_->text(), khmc_->text(), tell_->text(),        addr_->text(),
            date_->text(), time_->time(), jsxm_->currentText(), sfjs_->currentText()};
}

void TFormxzyy::focusField(const QString& field) {
    // The field names are those checkAppointment refuses with; any other name, including an empty
    // one, leaves the focus where it is.
    if (field == "date")
        date_->edit()->setFocus();
    else if (field == "time")
        time_->setFocus();
    else if (field == "khkh")
        khkh_->setFocus();
    else if (field == "khmc")
        khmc_->setFocus();
    else if (field == "jsxm")
        jsxm_->setFocus();
    else if (field == "sfjs")
        sfjs_->setFocus();
}

void TFormxzyy::save() {
    const Appointment a = fields();
    if (changing_) {
        const Outcome<> changed = changeAppointment(services_, *changing_, a);
        if (!changed) {
            services_.prompt.info(changed.message(), changed.refusal().caption);
            focusField(changed.field());
            return;
        }
        // The list is told before the success message, with the number of the changed appointment
        // taken from djh_.
        emit saved(djh_->text());
        services_.prompt.info(tr("修改成功！"));
        accept();
        return;
    }
    const Outcome<QString> added = addAppointment(services_, a);
    if (!added) {
        services_.prompt.info(added.message(), added.refusal().caption);
        focusField(added.field());
        return;
    }
    emit saved(added.value());
    services_.prompt.info(tr("新增成功！"));
    // The dialog stays open for the next booking; reset() keeps add mode because changing_ is
    // still empty.
    reset();
}

void TFormxzyy::lookUpMember() {
    // The trimmed card text is the search; any choice other than Chosen leaves every field as it
    // was.
    const PagedQuery query = memberLookup(khkh_->text().trimmed(), MemberLookup::Appointment);
    const TFormdcxhfy::Choice choice = TFormdcxhfy::pick(services_, query, this);
    if (choice.kind != TFormdcxhfy::Choice::Chosen) return;
    khkh_->setText(choice.card.value("fykh").toString());
    khmc_->setText(choice.card.value("fyxm").toString());
    tell_->setText(choice.card.value("lxdh").toString());
    addr_->setText(choice.card.value("lxdz").toString());
}
