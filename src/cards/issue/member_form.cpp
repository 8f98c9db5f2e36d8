/*
 * Builds the member form and keeps the live rules of its fields. The card and account fields sit
 * in a group on top, above a tab widget holding the details, the reminder page and the member's
 * count items. Choosing a level fills the read-only discount, and choosing a scheme fills the red
 * note under it. Leaving the deposit may rewrite the spendable amount, leaving the birthday checks
 * its format, and the validity box locks or clears the valid-until date. One event filter moves
 * the focus along enterOrder_ on Enter and runs the deposit and birthday rules on focus-out.
 * fields and setFields copy the whole form to and from MemberFields.
 */
#include "cards/issue/member_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/date_picker.h"
#include "core/grid.h"
#include "core/key_filter.h"
#include "core/rows_model.h"
#include "core/schema.h"
#include "members/event_dialog.h"
#include "platform/clock.h"
#include "platform/prompt.h"

namespace {

// Hints and the scheme note are coloured red through a style sheet.
QLabel* redLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: red;");
    return label;
}

// The object name lets the field be found by name, e.g. with findChild.
QLineEdit* lineEdit(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

// Editable, so a value outside the list can be typed, while NoInsert keeps typed text out of the
// items; visibleItems caps the popup, 12 for levels and 15 for schemes.
QComboBox* choiceBox(const QString& objectName, int visibleItems, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(visibleItems);
    return box;
}

} // namespace

MemberForm::MemberForm(Services& services, QWidget* parent) : QWidget(parent), services_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildMemberGroup());
    tabs_ = new QTabWidget(this);
    detailsTab_ = buildDetailsTab();
    // The reminder page reads the card number and name through callbacks, so it sees the current
    // trimmed text each time, not the values at construction.
    events_ = new MemberEventsPage(
        services_, [this] { return fykh_->text().trimmed(); }, [this] { return fyxm_->text().trimmed(); },
        this, MemberEventsPage::Host::CardIssue);
    // When the reminder page needs a card and has none, the focus goes back to the card field.
    events_->onMissingCard = [this] { fykh_->setFocus(); };
    countTab_ = buildCountTab();
    tabs_->addTab(detailsTab_, tr("详细信息"));
    tabs_->addTab(events_, tr("到期提醒"));
    tabs_->addTab(countTab_, tr("该会员的计次项目"));
    layout->addWidget(tabs_);
    setupEnterOrder();
    // Starts with the valid-until date empty and read-only, matching the unchecked box.
    validityToggled(false);
}

QWidget* MemberForm::buildMemberGroup() {
    auto* group = new QGroupBox(tr("会员信息"), this);
    auto* grid = new QGridLayout(group);
    fykh_ = lineEdit("fykh", group);
    fyxm_ = lineEdit("fyxm", group);
    fydj_ = choiceBox("fydj", 12, group);
    password_ = lineEdit("password", group);
    // Both password fields hide their text; fields() passes them on untrimmed.
    maskWithStars(password_);
    confirmation_ = lineEdit("confirmation", group);
    maskWithStars(confirmation_);
    fyzk_ = lineEdit("fyzk", group);
    // Read-only: only showLevelDiscount writes the discount.
    fyzk_->setReadOnly(true);
    yhfs_ = choiceBox("yhfs", 15, group);
    yhfssm_ = redLabel(QString(), group);
    yhfssm_->setObjectName("yhfssm");
    ckje_ = lineEdit("ckje", group);
    kxhje_ = lineEdit("kxhje", group);
    fyjf_ = lineEdit("fyjf", group);
    // The deposit, spendable amount and points accept only numeric keys.
    for (QLineEdit* e : {ckje_, kxhje_, fyjf_})
        installKeyFilter(e, KeyFilter::Numeric);
    validity_ = new QCheckBox(tr("有效日期到"), group);
    validity_->setObjectName("validity");
    yxrq_ = new DateField(services_.clock, group);
    yxrq_->setObjectName("yxrq");
    bzsm_ = lineEdit("bzsm", group);
    // Each field is capped at the width of its fy_khkhb column.
    fykh_->setMaxLength(schema::columnWidth("fy_khkhb", "fykh"));
    fyxm_->setMaxLength(schema::columnWidth("fy_khkhb", "fyxm"));
    fydj_->lineEdit()->setMaxLength(schema::columnWidth("fy_khkhb", "fydj"));
    yhfs_->lineEdit()->setMaxLength(schema::columnWidth("fy_khkhb", "yhfs"));

    int r = 0;
    // Each call puts a caption at col and its field at col + 1; two calls share a row when only
    // the second increments r, e.g. the card number fills (0,0)-(0,1), the name (0,2)-(0,3), and r
    // becomes 1.
    auto add = [&](int row, int col, const QString& caption, QWidget* field) {
        grid->addWidget(new QLabel(caption, group), row, col);
        grid->addWidget(field, row, col + 1);
    };
    add(r, 0, tr("会员卡号"), fykh_);
    add(r++, 2, tr("会员姓名"), fyxm_);
    add(r, 0, tr("会员等级"), fydj_);
    add(r++, 2, tr("会员密码"), password_);
    add(r, 0, tr("确认密码"), confirmation_);
    add(r, 2, tr("会员折扣"), fyzk_);
    // The red hint takes column 4 of the discount row, and only then does r move on.
    grid->addWidget(redLabel(tr("0.8为打八折"), group), r++, 4);
    add(r++, 0, tr("优惠方式"), yhfs_);
    // The scheme note has a row of its own, spanning columns 1 to 4.
    grid->addWidget(yhfssm_, r++, 1, 1, 4);
    add(r, 0, tr("储值金额"), ckje_);
    add(r++, 2, tr("可消费金额"), kxhje_);
    grid->addWidget(redLabel(tr("提示：如果只作为计次卡的话，储值金额和可消费金额可都写0"), group), r++, 0, 1,
                    5);
    add(r, 0, tr("会员积分"), fyjf_);
    grid->addWidget(validity_, r, 2);
    grid->addWidget(yxrq_, r++, 3);
    // add has already incremented r, so r - 1 is the remark's row, where it is placed again
    // spanning columns 1 to 4.
    add(r++, 0, tr("备注"), bzsm_);
    grid->addWidget(bzsm_, r - 1, 1, 1, 4);

    // Any text change, typed or chosen, refreshes the discount and the note at once.
    connect(fydj_, &QComboBox::currentTextChanged, this, [this] { showLevelDiscount(); });
    connect(yhfs_, &QComboBox::currentTextChanged, this, [this] { showSchemeNote(); });
    connect(validity_, &QCheckBox::toggled, this, [this](bool on) { validityToggled(on); });
    // The filter on the deposit field runs the bonus rule when the field loses focus.
    ckje_->installEventFilter(this);
    return group;
}

QWidget* MemberForm::buildDetailsTab() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    cphm_ = lineEdit("cphm", page);
    csrq_ = lineEdit("csrq", page);
    csrq_->setMaxLength(schema::columnWidth("fy_khkhb", "csrq"));
    dwzy_ = lineEdit("dwzy", page);
    lxdh_ = lineEdit("lxdh", page);
    email_ = lineEdit("email", page);
    ppxh_ = lineEdit("ppxh", page);
    lxdz_ = lineEdit("lxdz", page);
    qtxx_ = lineEdit("qtxx", page);
    drq_ = new DateField(services_.clock, page);
    drq_->setObjectName("drq");
    form->addRow(tr("手机号"), cphm_);
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(csrq_);
    birthday->addWidget(redLabel(tr("(格式如03-09)"), page));
    birthday->addWidget(redLabel(tr("(生日:3月9号)"), page));
    form->addRow(tr("出生日期"), birthday);
    form->addRow(tr("单位职业"), dwzy_);
    form->addRow(tr("联系电话"), lxdh_);
    form->addRow(tr("邮箱地址"), email_);
    form->addRow(tr("个人爱好"), ppxh_);
    form->addRow(tr("联系地址"), lxdz_);
    form->addRow(tr("其它信息"), qtxx_);
    form->addRow(tr("加入日期"), drq_);
    // The filter on the birthday field runs the format check when the field loses focus.
    csrq_->installEventFilter(this);
    return page;
}

QWidget* MemberForm::eventsTab() const {
    return events_;
}
QTableView* MemberForm::eventGrid() const {
    return events_->grid();
}
RowsModel* MemberForm::eventModel() const {
    return events_->model();
}
QPushButton* MemberForm::addEventButton() const {
    return events_->addButton();
}
QPushButton* MemberForm::changeEventButton() const {
    return events_->changeButton();
}
QPushButton* MemberForm::deleteEventButton() const {
    return events_->deleteButton();
}

QWidget* MemberForm::buildCountTab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    // Four columns with captions: service, amount paid, uses and payment date.
    countModel_ = new RowsModel({{"fwmc", tr("服务名称")},
                                 {"bcjf", tr("交费金额")},
                                 {"kycs", tr("可用次数")},
                                 {"jfrq", tr("交费日期")}},
                                false, page);
    countGrid_ = new QTableView(page);
    configureGrid(countGrid_, countModel_);
    layout->addWidget(countGrid_);
    auto* buttons = new QHBoxLayout;
    addCount_ = new QPushButton(tr("新增"), page);
    changeCount_ = new QPushButton(tr("修改"), page);
    deleteCount_ = new QPushButton(tr("删除"), page);
    for (auto* b : {addCount_, changeCount_, deleteCount_})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Only built here; the window that owns the form wires the buttons.
    return page;
}

void MemberForm::setupEnterOrder() {
    // Enter moves along this list, from the card fields through the details tab; the join date
    // contributes its inner edit, the widget that gets the key presses.
    enterOrder_ = {fykh_, fyxm_, fydj_, password_, confirmation_, fyzk_,  yhfs_, ckje_, kxhje_, fyjf_,
                   bzsm_, cphm_, csrq_, dwzy_,     lxdh_,         email_, ppxh_, lxdz_, qtxx_,  drq_->edit()};
    for (QWidget* w : enterOrder_)
        w->installEventFilter(this);
}

// Enter on a listed field moves to the next one and is consumed, e.g. Enter in bzsm_ goes to cphm_
// and first shows the details tab, where cphm_ lives. Enter on unlisted widgets passes through.
bool MemberForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int at = enterOrder_.indexOf(static_cast<QWidget*>(watched));
            if (at >= 0 && at + 1 < enterOrder_.size()) {
                QWidget* next = enterOrder_[at + 1];
                if (next == cphm_) tabs_->setCurrentWidget(detailsTab_);
                next->setFocus();
                return true;
            }
            // The last field, the join date, consumes Enter without moving.
            if (at >= 0) return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Only the operator leaving the field counts; the window losing the focus to another
        // window (or a popup) would otherwise overwrite a spendable amount typed over the bonus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QWidget::eventFilter(watched, event);
        if (watched == ckje_) applyDepositBonus();
        if (watched == csrq_) checkBirthday();
    }
    return QWidget::eventFilter(watched, event);
}

// Both lists are cleared first, so a second load does not duplicate items.
void MemberForm::loadChoices() {
    fydj_->clear();
    fydj_->addItems(levelNames(services_.db));
    yhfs_->clear();
    yhfs_->addItems(schemeNames(services_.db));
}

void MemberForm::clear() {
    for (QLineEdit* e : {fykh_, fyxm_, password_, confirmation_, fyzk_, ckje_, kxhje_, fyjf_, bzsm_, cphm_,
                         csrq_, dwzy_, lxdh_, email_, ppxh_, lxdz_, qtxx_})
        e->clear();
    // Index -1 plus empty edit text leave the box blank instead of showing the first item.
    fydj_->setCurrentIndex(-1);
    fydj_->setEditText(QString());
    yhfs_->setCurrentIndex(-1);
    yhfs_->setEditText(QString());
    yhfssm_->clear();
    fyzk_->clear();
    validity_->setChecked(false);
    // setChecked(false) emits toggled only when the state changes, so the explicit call clears and
    // locks the date even if the box was already unchecked.
    validityToggled(false);
    // The join date starts at today's date from the injected clock.
    drq_->setDate(services_.clock.today());
}

// Most fields are trimmed; the passwords, remark, dates and details other than phone and birthday
// are passed on as typed.
MemberFields MemberForm::fields() const {
    MemberFields f;
    f.fykh = fykh_->text().trimmed();
    f.fyxm = fyxm_->text().trimmed();
    f.fydj = fydj_->currentText().trimmed();
    f.password = password_->text();
    f.confirmation = confirmation_->text();
    f.yhfs = yhfs_->currentText().trimmed();
    f.ckje = ckje_->text().trimmed();
    f.kxhje = kxhje_->text().trimmed();
    f.fyjf = fyjf_->text().trimmed();
    f.hasValidity = validity_->isChecked();
    // The date is read whatever the box says; hasValidity tells the reader whether it counts.
    f.yxrq = yxrq_->text();
    f.bzsm = bzsm_->text();
    f.cphm = cphm_->text().trimmed();
    f.csrq = csrq_->text().trimmed();
    f.dwzy = dwzy_->text();
    f.lxdh = lxdh_->text();
    f.email = email_->text();
    f.ppxh = ppxh_->text();
    f.lxdz = lxdz_->text();
    f.qtxx = qtxx_->text();
    f.drq = drq_->text();
    return f;
}

void MemberForm::setFields(const MemberFields& f) {
    fykh_->setText(f.fykh);
    fyxm_->setText(f.fyxm);
    fydj_->setEditText(f.fydj);
    // The discount is refreshed here from the loaded level rather than left to the combo box's
    // signal.
    showLevelDiscount();
    password_->setText(f.password);
    confirmation_->setText(f.confirmation);
    yhfs_->setEditText(f.yhfs);
    showSchemeNote();
    ckje_->setText(f.ckje);
    kxhje_->setText(f.kxhje);
    fyjf_->setText(f.fyjf);
    validity_->setChecked(f.hasValidity);
    // validityToggled runs explicitly, as in clear, and the date is written after it because
    // unchecking empties it; with no validity the date stays empty.
    validityToggled(f.hasValidity);
    yxrq_->setText(f.hasValidity ? f.yxrq : QString());
    bzsm_->setText(f.bzsm);
    cphm_->setText(f.cphm);
    csrq_->setText(f.csrq);
    dwzy_->setText(f.dwzy);
    lxdh_->setText(f.lxdh);
    email_->setText(f.email);
    ppxh_->setText(f.ppxh);
    lxdz_->setText(f.lxdz);
    qtxx_->setText(f.qtxx);
    drq_->setText(f.drq);
}

// Maps a refusal's field name to its widget; a name not in the map does nothing.
void MemberForm::focusField(const QString& name) {
    const QHash<QString, QWidget*> fields{{member_field::kCard, fykh_},
                                          {member_field::kLevel, fydj_},
                                          {member_field::kPassword, password_},
                                          {member_field::kDeposit, ckje_},
                                          {member_field::kSpendable, kxhje_},
                                          {member_field::kPoints, fyjf_},
                                          {member_field::kValidity, yxrq_->edit()},
                                          {member_field::kJoinDate, drq_->edit()}};
    QWidget* w = fields.value(name);
    if (!w) return;
    // The join date lives on the details tab, so that tab is shown before focusing it.
    if (w == drq_->edit()) tabs_->setCurrentWidget(detailsTab_);
    w->setFocus();
}

// A read-only deposit also stops applyDepositBonus. The two tabs are removed and hidden, not
// deleted, so their accessors still return live widgets.
void MemberForm::setEditMode() {
    fykh_->setReadOnly(true);
    ckje_->setReadOnly(true);
    kxhje_->setReadOnly(true);
    drq_->setReadOnly(true);
    tabs_->removeTab(tabs_->indexOf(events_));
    tabs_->removeTab(tabs_->indexOf(countTab_));
    events_->hide();
    countTab_->hide();
}

void MemberForm::showLevelDiscount() {
    const QString level = fydj_->currentText().trimmed();
    // An empty level clears the discount without a database lookup.
    fyzk_->setText(level.isEmpty() ? QString() : levelDiscountText(services_.db, level));
}

void MemberForm::showSchemeNote() {
    const QString scheme = yhfs_->currentText().trimmed();
    yhfssm_->setText(scheme.isEmpty() ? QString() : schemeNote(services_.db, scheme));
}

void MemberForm::applyDepositBonus() {
    // A read-only deposit never rewrites the spendable amount, and when spendableForDeposit gives
    // nothing the typed spendable amount stays.
    if (ckje_->isReadOnly()) return;
    if (const auto spendable =
            spendableForDeposit(services_.db, yhfs_->currentText().trimmed(), ckje_->text().trimmed()))
        kxhje_->setText(*spendable);
}

void MemberForm::checkBirthday() {
    // A bad birthday is cleared before the message, so the field is empty when the operator
    // returns to it.
    if (birthdayFormatOk(csrq_->text().trimmed())) return;
    csrq_->clear();
    services_.prompt.info(birthdayFormatMessage());
}

void MemberForm::validityToggled(bool on) {
    // The date is editable only while the box is checked, and unchecking empties it.
    if (!on) yxrq_->setText(QString());
    yxrq_->setReadOnly(!on);
}
