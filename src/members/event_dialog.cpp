/*
 * Provides a dialog that adds or changes one event of a member card (name, due date, remark) and a
 * page that lists a card's events. The page creates a new dialog for each add or change, calls
 * prepareAdd or prepareChange on it, runs it through the dialog runner and then reloads its grid.
 * The dialog reads the card number and member name through callbacks only when confirm runs, and
 * hands them to saveMemberEvent. A refusal keeps the dialog open and moves focus to the field it
 * names. TFormxzsjxh differs only in its object name and title; the page's host chooses which one
 * is used and where the buttons sit.
 */
#include "members/event_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "core/date_picker.h"
#include "core/grid.h"
#include "core/rows_model.h"
#include "members/member_event_ops.h"
#include "platform/clock.h"
#include "platform/dialog_runner.h"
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
    // Typed names are not added to the list; a new name shows up only when loadNames runs after a
    // successful save.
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
    // Neither button becomes the default, so Enter in a field does not confirm or close the
    // dialog.
    confirm_->setAutoDefault(false);
    back_->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(confirm_);
    buttons->addWidget(back_);
    layout->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, &TFormxzsj::confirm);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    // Picking a date moves focus straight to the remark field.
    connect(due_, &DateField::picked, remark_, [this] { remark_->setFocus(); });
}

void TFormxzsj::loadNames() {
    // The list is cleared first so that repeated loads do not duplicate names. On failure it stays
    // empty after the error prompt.
    name_->clear();
    const Outcome<QStringList> names = eventNames(services_.db);
    if (!names) {
        services_.prompt.error(names.message(), names.refusal().caption);
        return;
    }
    name_->addItems(names.value());
}

void TFormxzsj::prepareAdd() {
    loadNames();
    // Index -1 together with empty edit text leaves no name preselected.
    name_->setCurrentIndex(-1);
    name_->setEditText(QString());
    due_->setDate(services_.clock.today());
    remark_->clear();
}

void TFormxzsj::prepareChange(const QString& name, const QString& due, const QString& remark) {
    loadNames();
    // The name is set as edit text and so need not be one of the listed names.
    name_->setEditText(name);
    due_->setText(due);
    remark_->setText(remark);
}

void TFormxzsj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    name_->setFocus();
}

void TFormxzsj::confirm() {
    // The callbacks are read here, so the event is saved for the card and name the host shows at
    // the moment of confirming.
    const MemberEvent e{cardNumber_(), memberName_(), name_->currentText(), due_->text(), remark_->text()};
    const Outcome<EventSaved> saved = saveMemberEvent(services_, e);
    if (!saved) {
        services_.prompt.info(saved.message(), saved.refusal().caption);
        // The refusal's field name ("dqrq" or "sjmc") decides which input gets focus.
        if (saved.field() == "dqrq") due_->setFocus();
        if (saved.field() == "sjmc") name_->setFocus();
        return;
    }
    loadNames();
    name_->setEditText(QString());
    remark_->clear();
    accept();
}

TFormxzsjxh::TFormxzsjxh(Services& services, std::function<QString()> cardNumber,
                         std::function<QString()> memberName, QWidget* parent)
    : TFormxzsj(services, std::move(cardNumber), std::move(memberName), parent) {
    setObjectName("TFormxzsjxh");
    setWindowTitle(tr("新增事件"));
}

MemberEventsPage::MemberEventsPage(Services& services, std::function<QString()> cardNumber,
                                   std::function<QString()> memberName, QWidget* parent, Host host)
    : QWidget(parent), services_(services), cardNumber_(std::move(cardNumber)),
      memberName_(std::move(memberName)), host_(host) {
    setObjectName("memberEvents");
    auto* buttons = new QHBoxLayout;
    // Each entry gives a caption, an object name and a handler, which the loop below turns into
    // one button.
    const struct {
        const char* caption;
        const char* name;
        void (MemberEventsPage::*handler)();
    } actions[] = {{"添加", "addEvent", &MemberEventsPage::addEvent},
                   {"修改", "changeEvent", &MemberEventsPage::changeEvent},
                   {"删除", "deleteEvent", &MemberEventsPage::deleteEvent}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(tr(a.caption), this);
        b->setObjectName(QString::fromLatin1(a.name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        buttons_ << b;
        connect(b, &QPushButton::clicked, this, a.handler);
    }
    buttons->addStretch();
    grid_ = new QTableView(this);
    model_ = new RowsModel({{"sjmc", tr("名称")}, {"dqrq", tr("到期时间")}, {"bzsm", tr("备注说明")}},
                           host_ == Host::Counter, this);
    configureGrid(grid_, model_);
    auto* layout = new QVBoxLayout(this);
    // The counter places the buttons above the grid, and card issue places them below it.
    if (host_ == Host::Counter) layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    if (host_ == Host::CardIssue) layout->addLayout(buttons);
}

void MemberEventsPage::reload() {
    const QString fykh = cardNumber_();
    // Without a card, the grid is emptied and nothing is queried.
    if (fykh.isEmpty()) {
        model_->setRows({});
        return;
    }
    const Outcome<QList<Row>> rows = memberEventRows(services_.db, fykh);
    // On failure the grid keeps its previous rows.
    if (!rows) {
        services_.prompt.error(rows.message(), rows.refusal().caption);
        return;
    }
    model_->setRows(rows.value());
}

bool MemberEventsPage::requireCard() {
    if (!cardNumber_().isEmpty()) return true;
    services_.prompt.info(tr("会员卡号不能为空！"));
    // The optional hook lets the host react, for example by focusing its card field.
    if (onMissingCard) onMissingCard();
    return false;
}

int MemberEventsPage::currentRow() const {
    if (model_->rowCount() == 0) return -1;
    const QModelIndex index = grid_->currentIndex();
    // Without a valid current index, the first row is used. For example, with 3 rows and no
    // selection this gives 0; with none it gives -1.
    return index.isValid() && index.row() < model_->rowCount() ? index.row() : 0;
}

void MemberEventsPage::openDialog(const Row* existing) {
    std::unique_ptr<TFormxzsj> dialog;
    if (host_ == Host::CardIssue)
        dialog = std::make_unique<TFormxzsj>(services_, cardNumber_, memberName_, this);
    else
        dialog = std::make_unique<TFormxzsjxh>(services_, cardNumber_, memberName_, this);
    if (existing)
        dialog->prepareChange(existing->value("sjmc").toString(),
                              RowsModel::displayText(existing->value("dqrq")),
                              existing->value("bzsm").toString());
    else
        dialog->prepareAdd();
    // The grid is reloaded however the dialog closes, accepted or rejected.
    services_.dialogs.run(*dialog);
    reload();
}

void MemberEventsPage::addEvent() {
    if (requireCard()) openDialog(nullptr);
}

void MemberEventsPage::changeEvent() {
    const int row = currentRow();
    // An empty grid returns before the card check, so no prompt appears.
    if (row < 0 || !requireCard()) return;
    // The row is copied so that the pointer passed on stays valid while the dialog runs and
    // reloads.
    const Row event = model_->rowAt(row);
    openDialog(&event);
}

void MemberEventsPage::deleteEvent() {
    const int row = currentRow();
    if (row < 0 || !requireCard()) return;
    const Row event = model_->rowAt(row);
    if (!services_.prompt.ask(tr("您确定要删除名称为：") + event.value("sjmc").toString() + tr("的记录吗？")))
        return;
    // The event is deleted by its "iid". The grid reloads even when the deletion fails.
    const Outcome<> deleted = deleteMemberEvent(services_.db, event.value("iid").toLongLong());
    if (!deleted) services_.prompt.error(deleted.message(), deleted.refusal().caption);
    reload();
}
