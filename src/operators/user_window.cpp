/*
 * Runs the operator-account window: code, name and number fields above a grid filled from
 * operatorRows, plus one push button per action. The mode (Browse, Add, Edit) decides which fields
 * can be edited, whether the grid can be used and which buttons are enabled. protectCode runs
 * again on every text change, focus change and mode switch, and on each run it recomputes whether
 * the code field is read-only. Saving runs checkOperator, then asks for the password through
 * askPassword, then calls saveOperator, reloads the grid and reselects the saved code. Buttons are
 * looked up by their captions, so setMode depends on them matching the tr() texts used here.
 */
#include "operators/user_window.h"

#include "core/grid.h"
#include "core/key_filter.h"
#include "core/rows_model.h"
#include "operators/password_change_dialog.h"
#include "operators/password_dialog.h"
#include "operators/rename_dialog.h"
#include "operators/user_ops.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Re-applies the code field's protection whenever the field is entered or left.
class FocusWatcher : public QObject {
  public:
    // The watcher's parent is the watched field, so it is deleted along with that field.
    FocusWatcher(QWidget* watched, std::function<void()> onFocus)
        : QObject(watched), onFocus_(std::move(onFocus)) {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // It returns the base result, so the field still receives its focus events after the
        // callback runs.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) onFocus_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onFocus_;
};

} // namespace

Tuserfm::Tuserfm(Services& services, QWidget* parent)
    : ChildWindow(services, "Tuserfm", tr("用户管理"), parent) {
    code_ = new QLineEdit(this);
    code_->setObjectName("dm");
    code_->setMaxLength(7);
    name_ = new QLineEdit(this);
    name_->setObjectName("loginuser");
    name_->setMaxLength(10);
    number_ = new QLineEdit(this);
    number_->setObjectName("userid");
    number_->setMaxLength(3);
    installKeyFilter(number_, KeyFilter::Signed);

    model_ = new RowsModel({{"dm", tr("用户代码")}, {"loginuser", tr("用户姓名")}, {"userid", tr("用户ID")}},
                           false, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    configureGrid(grid_, model_);

    auto* fields = new QFormLayout;
    fields->addRow(tr("用户代号:"), code_);
    fields->addRow(tr("用户姓名:"), name_);
    fields->addRow(tr("用户ID"), number_);

    auto* notes = new QVBoxLayout;
    for (const QString& note :
         {tr("注：用户ID号不能有重复！"), tr("admin用户是系统默认用户,用户代号不能删除和修改，密码可以修改"),
          tr("输入用户ID后请直接回车或点上面的“保存”按钮！"), tr("新增一个操作员请先点“新增”按钮")})
        notes->addWidget(new QLabel(note, this));

    auto* buttons = new QHBoxLayout;
    // Each caption becomes a button connected to its member slot. button() later finds these
    // buttons by caption, so a caption changed here must be changed everywhere it is looked up.
    const QList<QPair<QString, void (Tuserfm::*)()>> actions = {
        {tr("新增"), &Tuserfm::addOperator},    {tr("修改"), &Tuserfm::editOperator},
        {tr("删除"), &Tuserfm::deleteOperator}, {tr("取消"), &Tuserfm::cancel},
        {tr("保存"), &Tuserfm::save},           {tr("密码修改"), &Tuserfm::changePassword},
        {tr("修改姓名"), &Tuserfm::rename}};
    for (const auto& [caption, slot] : actions) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    }
    auto* back = new QPushButton(tr("返回"), this);
    back->setAutoDefault(false);
    buttons->addWidget(back);
    connect(back, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    // Right-clicking the code field also offers the password change.
    auto* passwordAction = new QAction(tr("密码修改"), code_);
    code_->setContextMenuPolicy(Qt::ActionsContextMenu);
    code_->addAction(passwordAction);
    connect(passwordAction, &QAction::triggered, this, &Tuserfm::changePassword);

    for (QLineEdit* field : {code_, name_, number_})
        field->setMaximumWidth(240);
    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addSpacing(24);
    top->addLayout(notes);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(grid_);

    // Enter moves focus from code to name to number. On the number field, Enter saves only while
    // "保存" is enabled, that is, outside browse mode.
    connect(code_, &QLineEdit::returnPressed, name_, qOverload<>(&QWidget::setFocus));
    connect(name_, &QLineEdit::returnPressed, number_, qOverload<>(&QWidget::setFocus));
    connect(number_, &QLineEdit::returnPressed, this, [this] {
        if (button(tr("保存"))->isEnabled()) save();
    });
    connect(code_, &QLineEdit::textChanged, this, &Tuserfm::protectCode);
    // Entering or leaving the field re-applies the read-only rule, as a text change does.
    new FocusWatcher(code_, [this] { protectCode(); });
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Only a click sets selectedCode_, trimmed and upper-cased so that editOperator can
        // compare it with "ADMIN". Moving with the keys does not update it.
        selectedCode_ = model_->value(index.row(), "dm").toString().trimmed().toUpper();
        showRow(index.row());
    });
    // The fields show the grid's current row however it was reached (keys, clicks).
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only browse mode follows the grid; in add or edit mode the fields keep the
                // pending row.
                if (mode_ == Mode::Browse && current.isValid()) showRow(current.row());
            });

    askPassword = [this] {
        TDialogfm dialog(services_.prompt, this);
        services_.dialogs.run(dialog);
        return dialog.password();
    };
    askPasswordChange = [this]() -> std::optional<QPair<QString, QString>> {
        Tmmlr1_fm dialog(services_.prompt, this);
        if (services_.dialogs.run(dialog) != QDialog::Accepted) return std::nullopt;
        return QPair<QString, QString>(dialog.oldPassword(), dialog.newPassword());
    };
    askName = [this](const QString& preset) -> std::optional<QString> {
        TFormxgxm dialog(preset, this);
        if (services_.dialogs.run(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.name();
    };

    // reload runs while mode_ is still its default, Browse, so the first row is shown read-only
    // before setMode sets up the buttons.
    reload();
    setMode(Mode::Browse);
}

// Returns the first QPushButton child whose text equals the caption, or null. The QAction with the
// same caption as "密码修改" is not a QPushButton, so it never matches.
QPushButton* Tuserfm::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

int Tuserfm::currentRow() const {
    const QModelIndex index = grid_->currentIndex();
    // Falls back to the first row when the grid has no current index. With three rows and no
    // current index the result is 0; with no rows it is -1.
    return index.isValid() ? index.row() : (model_->rowCount() > 0 ? 0 : -1);
}

bool Tuserfm::showOperators() {
    const auto rows = operatorRows(services_.db);
    // A failed read leaves the grid empty instead of keeping stale rows.
    model_->setRows(rows.ok() ? rows.value() : QList<Row>());
    if (!rows) services_.prompt.error(rows.message(), rows.refusal().caption);
    return rows.ok();
}

void Tuserfm::reload() {
    showOperators();
    selectRow(0);
}

void Tuserfm::selectRow(int row) {
    // An out-of-range row, such as -1 on an empty grid, leaves the grid's current index alone, but
    // showRow still runs.
    if (row >= 0 && row < model_->rowCount()) grid_->setCurrentIndex(model_->index(row, 0));
    showRow(row);
}

void Tuserfm::showRow(int row) {
    const Row r = model_->rowAt(row);
    code_->setText(r.value("dm").toString());
    name_->setText(r.value("loginuser").toString());
    number_->setText(r.value("userid").toString());
    protectCode();
}

void Tuserfm::protectCode() {
    // The code stays read-only in browse mode, and in any mode once it reads as the super user's
    // code. Typing "admin" while adding locks the field at once through textChanged.
    code_->setReadOnly(mode_ == Mode::Browse || isSuperUserCode(code_->text()));
}

void Tuserfm::setMode(Mode mode) {
    mode_ = mode;
    const bool browsing = mode == Mode::Browse;
    name_->setReadOnly(browsing);
    number_->setReadOnly(browsing);
    // Rows are chosen in browse mode only; the fields carry the pending row meanwhile.
    grid_->setEnabled(browsing);
    // Add mode disables new, edit and delete; edit mode leaves them enabled.
    button(tr("新增"))->setEnabled(mode != Mode::Add);
    button(tr("修改"))->setEnabled(mode != Mode::Add);
    button(tr("删除"))->setEnabled(mode != Mode::Add);
    button(tr("取消"))->setEnabled(!browsing);
    button(tr("保存"))->setEnabled(!browsing);
    protectCode();
}

void Tuserfm::addOperator() {
    // Both codes are cleared, so an add request carries an empty originalCode.
    selectedCode_.clear();
    editedCode_.clear();
    setMode(Mode::Add);
    code_->clear();
    name_->clear();
    number_->clear();
    code_->setFocus();
}

void Tuserfm::editOperator() {
    // Both the shown code and the last clicked row are checked, so the super user is refused even
    // when the fields show another row.
    if (isSuperUserCode(code_->text()) || selectedCode_ == "ADMIN") {
        code_->setReadOnly(true);
        services_.prompt.info(tr("超级用户不能修改！"));
        return;
    }
    const int row = currentRow();
    if (row < 0) return;
    // The untrimmed code of the row becomes the request's originalCode when saving.
    editedCode_ = model_->value(row, "dm").toString();
    setMode(Mode::Edit);
}

void Tuserfm::cancel() {
    setMode(Mode::Browse);
    showRow(currentRow());
}

void Tuserfm::refuse(const QString& message, const QString& caption, const QString& field) {
    services_.prompt.warn(message, caption);
    // The refusal's field is matched against the line edits' object names (dm, loginuser, userid).
    // When no line edit has that name, as with "pd", focus stays where it is.
    if (auto* f = findChild<QLineEdit*>(field)) f->setFocus();
}

void Tuserfm::save() {
    if (mode_ == Mode::Browse) return;
    const OperatorRequest request{code_->text(), name_->text(), number_->text(), mode_ == Mode::Add,
                                  editedCode_};
    if (const auto checked = checkOperator(services_, request); !checked) {
        refuse(checked.message(), checked.refusal().caption, checked.field());
        return;
    }
    // With no askPassword set, an empty password is passed on.
    const auto saved = saveOperator(services_, request, askPassword ? askPassword() : QString());
    if (!saved) {
        refuse(saved.message(), saved.refusal().caption, saved.field());
        // Only a password to correct keeps the pending row; a refused write cancels it.
        if (saved.field() == "pd") return;
        cancel();
        return;
    }
    // After reloading, the saved code is looked for. The last matching row wins, and row 0 is used
    // when none matches.
    const QString code = request.code;
    setMode(Mode::Browse);
    showOperators();
    int row = 0;
    for (int i = 0; i < model_->rowCount(); ++i)
        if (model_->value(i, "dm").toString() == code) row = i;
    selectRow(row);
}

void Tuserfm::deleteOperator() {
    if (const auto checked = checkDeleteOperator(services_); !checked) {
        // Refusals here come before the confirmation question, so a refused deletion never asks.
        services_.prompt.info(checked.message(), checked.refusal().caption);
        return;
    }
    if (!services_.prompt.ask(tr("您确定要删除该记录吗？!"), tr("提示"))) return;
    const int row = currentRow();
    if (row < 0) return;
    // The :: prefix calls the free function from user_ops, not this member.
    const auto deleted = ::deleteOperator(services_, model_->value(row, "dm").toString());
    if (!deleted) {
        services_.prompt.warn(deleted.message(), deleted.refusal().caption);
        return;
    }
    // A pending edit of the deleted row goes with it.
    setMode(Mode::Browse);
    reload();
}

void Tuserfm::changePassword() {
    if (!askPasswordChange) return;
    const auto change = askPasswordChange();
    // A closed dialog or an empty old or new password ends the change silently.
    if (!change || change->first.isEmpty() || change->second.isEmpty()) return;
    // The account changed is the one whose code is in the code field, not the grid's current row.
    const auto changed = ::changePassword(services_, code_->text(), change->first, change->second);
    if (changed) {
        services_.prompt.info(changed.value());
    } else {
        services_.prompt.warn(changed.message(), changed.refusal().caption);
    }
}

void Tuserfm::rename() {
    const int row = currentRow();
    if (row < 0 || !askName) return;
    // The code is read before the dialog opens, so the row can be found again by code after the
    // reload.
    const QString code = model_->value(row, "dm").toString();
    const auto name = askName(model_->value(row, "loginuser").toString());
    if (!name) return;
    const auto renamed = renameOperator(services_, code, *name);
    // A refused rename still returns to browse mode and reloads.
    if (!renamed) services_.prompt.warn(renamed.message(), renamed.refusal().caption);
    // Reopening the list drops a pending add or edit.
    setMode(Mode::Browse);
    showOperators();
    for (int i = 0; i < model_->rowCount(); ++i)
        if (model_->value(i, "dm").toString() == code) selectRow(i);
}
