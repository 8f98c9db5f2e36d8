/*
 * Collects the old password, the new one and its confirmation. The first two fields use
 * PasswordKeyFilter: only digits can be typed, and Enter moves focus on once the field has text.
 * The confirmation field has the signed key filter and an Enter filter that runs confirm().
 * confirm() only validates the three texts with checkPasswordChange and accepts. It writes
 * nothing; oldPassword() and newPassword() hand the texts to whoever opened the dialog.
 */
#include "operators/password_change_dialog.h"

#include "core/key_filter.h"
#include "operators/password_key_filter.h"
#include "operators/user_ops.h"
#include "platform/prompt.h"

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The confirmation field takes the signed key filter; Enter in it runs the checks.
class EnterFilter : public QObject {
  public:
    // Parented to the edit, so the filter lives as long as the field.
    EnterFilter(QLineEdit* edit, std::function<void()> onEnter)
        : QObject(edit), onEnter_(std::move(onEnter)) {
        edit->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only Return and Enter are consumed. Every other event continues to the field unchanged.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEnter_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onEnter_;
};

} // namespace

Tmmlr1_fm::Tmmlr1_fm(Prompt& prompt, QWidget* parent) : QDialog(parent), prompt_(prompt) {
    setObjectName("Tmmlr1_fm");
    setWindowTitle(tr("密码录入框"));
    setModal(true);
    old_ = new QLineEdit(this);
    old_->setObjectName("old");
    new_ = new QLineEdit(this);
    new_->setObjectName("new");
    confirm_ = new QLineEdit(this);
    confirm_->setObjectName("confirm");
    new PasswordKeyFilter(old_, prompt, [this] {
        if (!old_->text().isEmpty()) new_->setFocus();
    });
    new PasswordKeyFilter(new_, prompt, [this] {
        if (!new_->text().isEmpty()) confirm_->setFocus();
    });
    // The confirmation field does not use PasswordKeyFilter, so its seven-character limit and
    // masking are set here by hand.
    confirm_->setMaxLength(7);
    maskWithStars(confirm_);
    installKeyFilter(confirm_, KeyFilter::Signed);
    new EnterFilter(confirm_, [this] { confirm(); });

    ok_ = new QPushButton(tr("确定"), this);
    ok_->setAutoDefault(false);
    // Closing without a result is offered only through the right-click menu.
    auto* quit = new QAction(tr("退出"), this);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(quit);

    auto* form = new QFormLayout;
    form->addRow(tr("请输入你的旧密码:"), old_);
    form->addRow(tr("请确认你的新密码:"), new_);
    form->addRow(tr("请确认你的新密码:"), confirm_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("提示：密码为数字,且最长不超过7位！"), this));
    layout->addWidget(ok_, 0, Qt::AlignRight);

    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(quit, &QAction::triggered, this, &QDialog::reject);
}

bool Tmmlr1_fm::confirm() {
    const auto checked = checkPasswordChange({old_->text(), new_->text(), confirm_->text()});
    if (!checked) {
        prompt_.warn(checked.message(), checked.refusal().caption);
        // The refusal's field name is matched against the object names "old", "new" and "confirm".
        // A name with no matching child leaves the focus where it is.
        if (auto* f = findChild<QLineEdit*>(checked.field())) f->setFocus();
        return false;
    }
    accept();
    return true;
}

QString Tmmlr1_fm::oldPassword() const {
    return old_->text();
}
QString Tmmlr1_fm::newPassword() const {
    // Returns the confirmation text, which confirm() has checked to be equal to the new field's
    // text.
    return confirm_->text();
}
