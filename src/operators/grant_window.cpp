/*
 * Builds the operator grant window. It has a code combo with the operator's name, three lists
 * (main functions, their sub-functions, the chosen code's grants) and the grant and revoke
 * buttons. Each list item keeps its whole database row under kRowRole. Focus entering a list makes
 * it the active one, turns its heading red and switches which buttons are enabled. Typing a code
 * or leaving the code field reloads the grants. Every write goes through grant_ops, and the grant
 * list is read again after success.
 */
#include "operators/grant_window.h"

#include "operators/grant_ops.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Role under which each list item keeps the full row it was built from; selectedRow reads it back
// as a map.
constexpr int kRowRole = Qt::UserRole + 1;

QPushButton* makeButton(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // With autoDefault off these buttons do not become the default button that Enter would press.
    b->setAutoDefault(false);
    return b;
}
} // namespace

Tyhsqglfm::Tyhsqglfm(Services& services, QWidget* parent)
    : ChildWindow(services, "Tyhsqglfm", tr("用户授权管理"), parent) {
    code_ = new QComboBox(this);
    code_->setObjectName("code");
    code_->setEditable(true);
    // NoInsert keeps typed codes out of the item list, so only codes read from userk appear as
    // items.
    code_->setInsertPolicy(QComboBox::NoInsert);
    code_->setMinimumWidth(140);
    name_ = new QLabel(this);
    name_->setObjectName("name");
    name_->setMinimumWidth(120);

    const QString captions[3] = {tr("主要功能"), tr("相关子功能"), tr("当前使用功能")};
    const char* names[3] = {"main", "sub", "granted"};
    for (int i = 0; i < 3; ++i) {
        headings_[i] = new QLabel(captions[i], this);
        lists_[i] = new QListWidget(this);
        lists_[i]->setObjectName(QString::fromLatin1(names[i]));
        lists_[i]->installEventFilter(this);
    }

    grant_ = makeButton(tr("&S  授 权 "), this);
    grantAll_ = makeButton(tr("&A 全部授权"), this);
    revoke_ = makeButton(tr(" 撤 消   &Q"), this);
    revokeAll_ = makeButton(tr("全部撤消 &N"), this);
    auto* close = makeButton(tr("关闭[&C]"), this);
    // The four action buttons start disabled; enterList enables them only after a code's grants
    // were loaded.
    for (QPushButton* b : {grant_, grantAll_, revoke_, revokeAll_})
        b->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("代号"), this));
    top->addWidget(code_);
    top->addWidget(new QLabel(tr("姓名"), this));
    top->addWidget(name_);
    top->addStretch();

    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(headings_[i], 0, i);
        grid->addWidget(lists_[i], 1, i);
    }
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {grant_, grantAll_, revoke_, revokeAll_, close})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(tr("注：权限设置好后，请重新登录系统！"), this));

    connect(code_, &QComboBox::editTextChanged, this, &Tyhsqglfm::codeChanged);
    code_->installEventFilter(this);
    code_->lineEdit()->installEventFilter(this);
    connect(lists_[0], &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0) loadSubs();
    });
    connect(lists_[0], &QListWidget::itemDoubleClicked, this, [this] { doubleClickMain(); });
    connect(lists_[1], &QListWidget::itemDoubleClicked, this, [this] { doubleClickSub(); });
    connect(grant_, &QPushButton::clicked, this, &Tyhsqglfm::grant);
    connect(grantAll_, &QPushButton::clicked, this, &Tyhsqglfm::grantAll);
    connect(revoke_, &QPushButton::clicked, this, &Tyhsqglfm::revoke);
    connect(revokeAll_, &QPushButton::clicked, this, &Tyhsqglfm::revokeAll);
    connect(close, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    // Order matters: the first code is trimmed before fillCodes reads the codes, and the main
    // list, which also fills the sub list, is read before enterList sets the first button state.
    trimFirstOperatorCode(services_.db);
    loadMain();
    fillCodes();
    enterList(List::Main);
}

QListWidget* Tyhsqglfm::list(List which) const {
    return lists_[static_cast<int>(which)];
}
QLabel* Tyhsqglfm::heading(List which) const {
    return headings_[static_cast<int>(which)];
}
QString Tyhsqglfm::code() const {
    return code_->currentText();
}

bool Tyhsqglfm::eventFilter(QObject* watched, QEvent* event) {
    // FocusIn on a list makes it the active list; FocusOut from the combo or its line edit reloads
    // the grants for the text then shown, even an empty one.
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < 3; ++i)
            if (watched == lists_[i]) enterList(static_cast<List>(i));
    } else if (event->type() == QEvent::FocusOut && (watched == code_ || watched == code_->lineEdit())) {
        loadGrants(code());
    }
    return ChildWindow::eventFilter(watched, event);
}

void Tyhsqglfm::fillCodes() {
    filling_ = true;
    const auto codes = operatorCodes(services_.db);
    if (!codes) services_.prompt.error(codes.message(), codes.refusal().caption);
    // After a failed read the error is shown and the loop runs over an empty list instead of
    // returning, so filling_ is still reset below.
    for (const Row& r : codes.ok() ? codes.value() : QList<Row>())
        code_->addItem(r.value("dm").toString());
    // No operator is chosen until one is picked or typed.
    code_->setCurrentIndex(-1);
    code_->setEditText(QString());
    filling_ = false;
}

// Clears the list before checking the read, so a failed read leaves it empty and returns false. On
// success the first item becomes current, which for the main list fires currentRowChanged.
bool Tyhsqglfm::fill(QListWidget* list, const Outcome<QList<Row>>& read, const QString& field) {
    list->clear();
    if (!read) {
        services_.prompt.error(read.message(), read.refusal().caption);
        return false;
    }
    for (const Row& r : read.value()) {
        auto* item = new QListWidgetItem(r.value(field).toString(), list);
        item->setData(kRowRole, r);
    }
    if (list->count() > 0) list->setCurrentRow(0);
    return true;
}

void Tyhsqglfm::loadMain() {
    // filling_ blocks the currentRowChanged handler while fill selects row 0; loadSubs then runs
    // once here, only when the read succeeded.
    filling_ = true;
    const bool read = fill(lists_[0], mainFunctions(services_.db), "ownercname");
    filling_ = false;
    if (read) loadSubs();
}

void Tyhsqglfm::loadSubs() {
    // With no main item current the row is empty, so ownerename is an empty string and the sub
    // list is read for that value.
    fill(lists_[1], subFunctions(services_.db, selectedRow(List::Main).value("ownerename").toString()),
         "funccname");
}

bool Tyhsqglfm::loadGrants(const QString& code) {
    // grantsOpen_ turns true on the first attempt even if the read fails; enterList and revoke use
    // it to tell whether the grant list was ever read.
    grantsOpen_ = true;
    return fill(lists_[2], grantRows(services_.db, code), "funccname");
}

void Tyhsqglfm::codeChanged(const QString& text) {
    // Empty text returns before the name is cleared, so clearing the combo leaves the previous
    // name and grants on screen.
    if (filling_ || text.isEmpty()) return;
    name_->clear();
    // One message per typed character is enough: the name is read only when the grants were.
    if (!loadGrants(text)) return;
    const auto name = operatorNameFor(services_.db, text);
    if (name) {
        name_->setText(name.value());
    } else {
        services_.prompt.error(name.message(), name.refusal().caption);
    }
}

void Tyhsqglfm::setCode(const QString& code) {
    code_->setEditText(code);
}

void Tyhsqglfm::selectMain(int row) {
    lists_[0]->setCurrentRow(row);
}

Row Tyhsqglfm::selectedRow(List which) const {
    const QListWidgetItem* item = list(which)->currentItem();
    return item ? item->data(kRowRole).toMap() : Row();
}

void Tyhsqglfm::enterList(List which) {
    // red_ keeps the active list for grant(), which grants a sub-function only when the sub list
    // was entered last.
    red_ = which;
    for (int i = 0; i < 3; ++i)
        headings_[i]->setStyleSheet(i == static_cast<int>(which) ? "color: red;" : "color: black;");
    // The grant list takes the revoke buttons as soon as it is entered; a missing code is then
    // refused by the buttons themselves.
    const bool granting = which != List::Granted;
    // Entering the main or sub list before any grants were read, or with an empty code, changes
    // only the heading colours and leaves the buttons as they were.
    if (granting && (!grantsOpen_ || code().isEmpty())) return;
    grant_->setEnabled(granting);
    grantAll_->setEnabled(granting);
    revoke_->setEnabled(!granting);
    revokeAll_->setEnabled(!granting);
}

// Shows a refusal as a warning and returns false; on success it shows done only when that text is
// not empty, then returns true so the caller reloads.
bool Tyhsqglfm::showOutcome(const QString& message, const QString& caption, bool ok, const QString& done) {
    if (!ok) {
        services_.prompt.warn(message, caption);
        return false;
    }
    if (!done.isEmpty()) services_.prompt.info(done);
    return true;
}

void Tyhsqglfm::grant() {
    // Returns without a message when no main function is listed or the grant button is disabled.
    if (lists_[0]->count() == 0 || !grant_->isEnabled()) return;
    const QString ownerename = selectedRow(List::Main).value("ownerename").toString();
    // The active list decides: the sub list grants the selected sub-function with its main
    // function, and any other list grants the main function with all its sub-functions.
    const auto outcome = red_ == List::Sub
                             ? grantSubFunction(services_, code(), ownerename,
                                                selectedRow(List::Sub).value("funcename").toString())
                             : grantMainFunction(services_, code(), ownerename);
    if (showOutcome(outcome.message(), outcome.refusal().caption, outcome.ok())) loadGrants(code());
}

void Tyhsqglfm::doubleClickMain() {
    enterList(List::Main);
    // enterList runs first so the double-clicked list becomes active and the button state reflects
    // it before the check.
    if (lists_[0]->count() == 0 || !grant_->isEnabled()) {
        services_.prompt.error(tr("没有选择权限等级，操作无效!"), tr("提示"));
        return;
    }
    grant();
}

void Tyhsqglfm::doubleClickSub() {
    enterList(List::Sub);
    if (lists_[0]->count() == 0 || !grant_->isEnabled()) {
        services_.prompt.error(tr("没有选择权限等级，操作无效!"), tr("提示"));
        return;
    }
    grant();
}

void Tyhsqglfm::grantAll() {
    const auto outcome = grantAllFunctions(services_, code());
    // Reloads with the trimmed code because grantAllFunctions stores the grants under it.
    if (showOutcome(outcome.message(), outcome.refusal().caption, outcome.ok())) loadGrants(code().trimmed());
}

void Tyhsqglfm::revoke() {
    // Before the grant list was ever read no selection is taken, and revokeGrant then succeeds on
    // the empty row without writing.
    const Row grant = grantsOpen_ ? selectedRow(List::Granted) : Row();
    const auto outcome = revokeGrant(services_, code(), grant);
    if (showOutcome(outcome.message(), outcome.refusal().caption, outcome.ok())) {
        // The current row is kept across the reload and clamped to the new count. Removing the
        // last of five items moves the selection to index 3, and an emptied list gives -1.
        const int row = lists_[2]->currentRow();
        loadGrants(code());
        lists_[2]->setCurrentRow(qMin(row, lists_[2]->count() - 1));
    }
}

void Tyhsqglfm::revokeAll() {
    const auto outcome = revokeAllGrants(services_, code());
    // The success text comes from revokeAllGrants' value and is shown as information before the
    // grants are reloaded.
    if (showOutcome(outcome.message(), outcome.refusal().caption, outcome.ok(),
                    outcome.ok() ? outcome.value() : QString()))
        loadGrants(code());
}
