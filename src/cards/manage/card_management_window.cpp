/*
 * Builds and drives the member card list window: search fields, a row of buttons, a popup menu of
 * further operations, the card grid over a query model, an SMS failure panel and a record count.
 * Operations that other card windows provide are registered by caption through setCardOperation,
 * which enables the matching button or menu entry; runOperation later calls them with the current
 * card. Every list change goes through showRows or reloadAt, which keep the count and the current
 * row up to date. The member exports load their query into this same grid and then write it out
 * through exportList.
 */
#include "cards/manage/card_management_window.h"

#include "accounts/accounts_install.h"

#include "cards/issue/card_issue_window.h"
#include "cards/manage/member_edit_window.h"
#include "cards/manage/member_info_window.h"
#include "cards/manage/points_threshold_dialog.h"
#include "core/grid.h"
#include "core/rows_model.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "sms/sms_ops.h"
#include "sms/sms_sender.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Entries that open another card window; each stays disabled until that window is installed.
const char* const kOperationEntries[] = {"会员续费",   "计次卡续费", "会员卡挂失", "会员卡解挂失",
                                         "会员补办卡", "退卡管理",   "退卡查询",   "会员补办查询"};

// The only operation entry that does not act on the current card.
bool needsCard(const QString& caption) {
    // Every other operation caption needs a selected card, and runOperation skips it when the grid
    // has none.
    return caption != QLatin1String("退卡查询");
}

// The first `limit` members of the list; the rest of a long list is never read.
QList<SmsRecipient> recipients(const QueryModel& model, int limit) {
    QList<SmsRecipient> out;
    // Only up to limit rows are read. With 3 rows and a limit of 100, n is 3; with 500 rows and a
    // limit of 100, n is 100.
    const int n = std::min(model.rowCount(), limit);
    out.reserve(n);
    for (int r = 0; r < n; ++r)
        out << smsRecipient(model.rowAt(r));
    return out;
}

} // namespace

TFormfykgl::TFormfykgl(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormfykgl", tr("会员卡管理"), parent) {
    // Every list of this window names members with their phone numbers: owner-only files.
    exportList = [this](QTableView* view) {
        // Assigned before any export can run, because exportMembers calls it without checking.
        return exportGrid(view, services_, false, ExportFile::OwnerOnly);
    };

    search_ = new QLineEdit(this);
    search_->setObjectName("search");
    birthday_ = new QLineEdit(this);
    birthday_->setObjectName("birthday");
    birthday_->setMaximumWidth(80);
    progress_ = new QLabel(this);
    progress_->setObjectName("progress");

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(tr("输入会员卡号或姓名："), this));
    fields->addWidget(search_);
    fields->addWidget(new QLabel(tr("生日:"), this));
    fields->addWidget(birthday_);
    fields->addWidget(new QLabel(tr("(格式03-09)"), this));
    auto* hint = new QLabel(tr("提示：需要计次的会员卡请点击“计次卡续费”按钮"), this);
    hint->setStyleSheet("color: red");
    fields->addWidget(hint);
    fields->addWidget(progress_);
    fields->addStretch();

    auto* buttonRow = new QHBoxLayout;
    for (const char* caption : {"查询", "新增会员", "修改会员", "会员续费", "计次卡续费", "会员其它操作",
                                "账户明细", "返回", "单个发短信", "批量发短信"}) {
        auto* b = new QPushButton(tr(caption), this);
        // The untranslated caption is both the object name and the buttons_ key. Lookups such as
        // buttons_["查询"] use the source text, whatever the translation shows.
        b->setObjectName(QString::fromUtf8(caption));
        buttons_.insert(QString::fromUtf8(caption), b);
        buttonRow->addWidget(b);
    }
    buttonRow->addStretch();

    grid_ = new QTableView(this);
    model_ = new QueryModel(services_.db, cardListColumns(), true, this);
    configureGrid(grid_, model_);
    connect(model_, &QueryModel::readFailed, this, [this](const QString& m) { services_.prompt.error(m); });
    // Long captions such as "卡余额/可消费金额" are read whole.
    for (int c = model_->firstDataColumn(); c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c,
                              std::max(grid_->columnWidth(c), grid_->horizontalHeader()->sectionSizeHint(c)));

    failurePanel_ = new SmsFailurePanel(this);
    // The sender writes its progress into progress_ and lists failures in the panel beside the
    // grid.
    sms_ = new SmsSender(this, services_, progress_, failurePanel_);

    auto* centre = new QHBoxLayout;
    centre->addWidget(grid_, 1);
    centre->addWidget(failurePanel_);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(tr("总记录数"), status));
    count_ = new QLabel(status);
    count_->setObjectName("count");
    status->addWidget(count_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttonRow);
    layout->addLayout(centre, 1);
    layout->addWidget(status);

    buildMenu();

    connect(search_, &QLineEdit::returnPressed, this, &TFormfykgl::quickSearch);
    connect(buttons_["查询"], &QPushButton::clicked, this, &TFormfykgl::search);
    connect(buttons_["新增会员"], &QPushButton::clicked, this, &TFormfykgl::addMember);
    connect(buttons_["修改会员"], &QPushButton::clicked, this, &TFormfykgl::editMember);
    connect(buttons_["会员其它操作"], &QPushButton::clicked, this,
            [this] { otherMenu_->popup(QCursor::pos()); });
    // 账户明细 does nothing without a current card.
    connect(buttons_["账户明细"], &QPushButton::clicked, this, [this] {
        if (const auto card = currentCard())
            openAccountStatement(services_, card->value("fykh").toString(), this);
    });
    connect(buttons_["返回"], &QPushButton::clicked, this, &TFormfykgl::closeWindow);
    connect(buttons_["单个发短信"], &QPushButton::clicked, this, &TFormfykgl::sendSingleSms);
    connect(buttons_["批量发短信"], &QPushButton::clicked, this, &TFormfykgl::sendBatchSms);

    // The window opens on all cards, with the first row current.
    showRows(allCards());
}

void TFormfykgl::buildMenu() {
    otherMenu_ = new QMenu(this);
    // Window-handled entries: the caption passed in is already translated and is also the actions_
    // key.
    auto add = [this](const QString& caption, auto slot) {
        QAction* action = otherMenu_->addAction(caption);
        actions_.insert(caption, action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Operation entries display the translated text but are keyed by the source text, like
    // buttons_. One caption given to setCardOperation therefore reaches both the button and the
    // menu entry.
    auto operation = [this](const char* caption) {
        const QString text = QString::fromUtf8(caption);
        QAction* action = otherMenu_->addAction(tr(caption));
        actions_.insert(text, action);
        connect(action, &QAction::triggered, this, [this, text] { runOperation(text); });
    };
    operation("会员卡挂失");
    operation("会员卡解挂失");
    operation("会员补办卡");
    operation("退卡管理");
    otherMenu_->addSeparator();
    add(tr("查看会员信息/余额查询"), &TFormfykgl::showMemberInfo);
    otherMenu_->addSeparator();
    add(tr("导出会员信息到Excel"), [this] { exportMembers(MemberExport::AllMembers); });
    add(tr("导出所有有手机的会员手机号"), [this] { exportMembers(MemberExport::WithPhone); });
    add(tr("导出指定积分的会员手机号"), [this] { exportMembers(MemberExport::FromPoints); });
    add(tr("导出无积分会员的手机号"), [this] { exportMembers(MemberExport::WithoutPoints); });
    add(tr("导出当天生日的会员手机号"), [this] { exportMembers(MemberExport::BirthdayToday); });
    otherMenu_->addSeparator();
    operation("退卡查询");
    operation("会员补办查询");

    // The two renewals are buttons rather than menu entries, yet they run through runOperation
    // just as the menu operations do.
    for (const char* caption : {"会员续费", "计次卡续费"}) {
        const QString text = QString::fromUtf8(caption);
        connect(buttons_[text], &QPushButton::clicked, this, [this, text] { runOperation(text); });
    }
    // Clearing every entry disables all operation buttons and menu entries until a handler is
    // installed for each.
    for (const char* caption : kOperationEntries)
        setCardOperation(QString::fromUtf8(caption), {});
}

void TFormfykgl::setCardOperation(const QString& caption, CardOperation operation) {
    // An empty std::function counts as removal: the operation is dropped and its button and entry
    // are disabled.
    const bool enabled = static_cast<bool>(operation);
    if (enabled) {
        operations_.insert(caption, std::move(operation));
    } else {
        operations_.remove(caption);
    }
    // A caption may have a button, a menu entry, both or neither. QHash::value gives a null
    // pointer for a missing one, which is skipped.
    if (auto* b = buttons_.value(caption)) b->setEnabled(enabled);
    if (auto* a = actions_.value(caption)) a->setEnabled(enabled);
}

void TFormfykgl::runOperation(const QString& caption) {
    const auto operation = operations_.value(caption);
    // Nothing runs for a caption without an operation. Nothing runs for any caption but 退卡查询 when
    // no card is current; 退卡查询 gets an empty Row instead.
    if (!operation) return;
    const auto card = currentCard();
    if (needsCard(caption) && !card) return;
    operation(*this, card.value_or(Row()));
}

QPushButton* TFormfykgl::button(const QString& caption) const {
    return buttons_.value(caption);
}
QAction* TFormfykgl::menuAction(const QString& caption) const {
    return actions_.value(caption);
}

std::optional<Row> TFormfykgl::currentCard() const {
    const QModelIndex index = grid_->currentIndex();
    // An index past the model's last row counts as no current card.
    if (!index.isValid() || index.row() >= model_->rowCount()) return std::nullopt;
    return model_->rowAt(index.row());
}

void TFormfykgl::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // The current index is placed in the first data column, which need not be column 0.
    grid_->setCurrentIndex(model_->index(row, model_->firstDataColumn()));
    grid_->selectRow(row);
}

bool TFormfykgl::showRows(const PagedQuery& query) {
    const auto counted = model_->setQuery(query);
    // The count is refreshed before the failure check, so it matches what the model holds even
    // when the query failed.
    count_->setText(QString::number(model_->rowCount()));
    if (!counted) {
        services_.prompt.error(counted.message());
        return false;
    }
    // The first row is chosen only after success; setCurrentRow ignores it when the list is empty.
    setCurrentRow(0);
    return true;
}

void TFormfykgl::reloadAt(const QString& fykh) {
    // The old row is kept as the fallback for when the card is no longer in the list.
    const int before = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    const auto counted = model_->refresh();
    count_->setText(QString::number(model_->rowCount()));
    if (!counted) {
        services_.prompt.error(counted.message());
        return;
    }
    const int row = model_->rowWhere("fykh", fykh);
    // For example, if the card is gone, the old row was 5 and 4 rows remain, row 3 becomes
    // current. With no rows the value is -1, and setCurrentRow leaves the selection alone.
    setCurrentRow(row >= 0 ? row : std::min(before, model_->rowCount() - 1));
}

void TFormfykgl::reloadAllToLast() {
    // A returned card has left the list, so the list goes to its last row; nothing moves if
    // loading fails.
    if (showRows(allCards())) setCurrentRow(model_->rowCount() - 1);
}

void TFormfykgl::search() {
    // The search combines the typed text, the birthday text and today's date from the clock.
    showRows(searchCards({search_->text(), birthday_->text(), services_.clock.today()}));
}

void TFormfykgl::quickSearch() {
    showRows(quickSearchCards(search_->text()));
}

void TFormfykgl::addMember() {
    TFormxzfyk issue(services_, this);
    // Each cardsChanged from the issue dialog reloads the list and goes to the card it names.
    connect(&issue, &TFormxzfyk::cardsChanged, this, [this](const QString& fykh) { reloadAt(fykh); });
    issue.reset();
    services_.dialogs.run(issue);
}

void TFormfykgl::editMember() {
    const auto card = currentCard();
    if (!card) return;
    TFormxgfyk edit(services_, card->value("fykh").toString(), this);
    connect(&edit, &TFormxgfyk::cardsChanged, this, [this](const QString& fykh) { reloadAt(fykh); });
    services_.dialogs.run(edit);
}

void TFormfykgl::showMemberInfo() {
    const auto card = currentCard();
    if (!card) return;
    TFormfykxx info(*card, this);
    services_.dialogs.run(info);
}

void TFormfykgl::exportMembers(MemberExport kind) {
    double threshold = 0;
    if (kind == MemberExport::FromPoints) {
        TFormzdjf dialog(services_, this);
        // Only an accepted threshold dialog goes on. A threshold that does not parse is reported,
        // and nothing is loaded or exported.
        if (services_.dialogs.run(dialog) != QDialog::Accepted) return;
        const auto parsed = parsePointsThreshold(dialog.threshold());
        if (!parsed) {
            services_.prompt.error(parsed.message());
            return;
        }
        threshold = parsed.value();
    }
    // The export query replaces the grid's rows, so the window goes on showing the exported
    // members afterwards.
    if (!showRows(memberExport(services_.clock, kind, threshold))) return;
    if (model_->rowCount() == 0) {
        services_.prompt.info(tr("没有会员记录需要导出！"));
        return;
    }
    exportList(grid_);
}

QWidget* TFormfykgl::failurePanel() const {
    return failurePanel_;
}

QPlainTextEdit* TFormfykgl::failureList() const {
    return failurePanel_->list();
}

void TFormfykgl::sendSingleSms() {
    const auto card = currentCard();
    // A single message goes out only with a current card and a ready sender.
    if (!card || !sms_->ready()) return;
    sms_->sendOne(smsRecipient(*card));
}

void TFormfykgl::sendBatchSms() {
    if (model_->rowCount() == 0) return;
    // Recipients come from the rows the model holds, up to the limit the sender asks for. The
    // second callback moves the grid to its first row when the sender calls it.
    sms_->sendBatch([this](int limit) { return Outcome<QList<SmsRecipient>>(recipients(*model_, limit)); },
                    [this] { setCurrentRow(0); });
}
