/*
 * The window for manual backup and restore, and for choosing the automatic-backup folder. Three
 * radio buttons select the default folder, a chosen folder or restore, and chooseMode enables the
 * matching fields. Backup and restore each build a StoreCopier from the current settings, run the
 * checks from backup_ops and report refusals through Prompt. The backup and the staging run
 * through notice_.run; the install runs between notice_.begin and notice_.end. The automatic
 * folder lives in settings.strautopath, saved when the window opens and again when it closes.
 */
#include "maintenance/backup_window.h"

#include "core/settings.h"
#include "maintenance/backup_ops.h"
#include "maintenance/busy_notice.h"
#include "maintenance/folder_dialogs.h"
#include "platform/clock.h"
#include "platform/dialog_runner.h"
#include "platform/private_files.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormxtbf::TFormxtbf(Services& services, const QString& home, Ttsfm& notice, QWidget* parent)
    : ChildWindow(services, "TFormxtbf", tr("数据备份与恢复"), parent), home_(home), notice_(notice) {
    // Kept in a member, so pickRestoreFile calls whatever chooser is stored there and does nothing
    // when it is empty.
    chooseRestoreFile = [](QWidget* w) {
        return QFileDialog::getOpenFileName(w, tr("选择需恢复的数据文件"), QString(),
                                            tr("数据库文件 (*.db);;所有文件 (*)"));
    };

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    folder_ = new QLineEdit(this);
    folder_->setObjectName("folder");
    // The filter lets eventFilter reject keys typed into the backup folder and, for restore_, show
    // or hide its button on focus.
    folder_->installEventFilter(this);
    folderButton_ = new QPushButton("...", this);
    folderButton_->setObjectName("folderButton");
    folderButton_->setFixedWidth(32);
    grid->addWidget(new QLabel(tr("路径:"), this), 0, 0);
    grid->addWidget(folder_, 0, 1);
    grid->addWidget(folderButton_, 0, 2);
    defaultRadio_ = new QRadioButton(tr("备份到系统默认路径"), this);
    folderRadio_ = new QRadioButton(tr("备份到指定路径"), this);
    restoreRadio_ = new QRadioButton(tr("数据恢复时需选择的源数据路径"), this);
    grid->addWidget(defaultRadio_, 1, 1);
    grid->addWidget(folderRadio_, 2, 1);
    grid->addWidget(restoreRadio_, 3, 1);
    restore_ = new QLineEdit(this);
    restore_->setObjectName("restore");
    restore_->installEventFilter(this);
    restoreButton_ = new QPushButton("...", this);
    restoreButton_->setObjectName("restoreButton");
    restoreButton_->setFixedWidth(32);
    // Hidden until the restore field gains focus.
    restoreButton_->hide();
    grid->addWidget(restore_, 4, 1);
    grid->addWidget(restoreButton_, 4, 2);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // These buttons are not kept in members; button() later finds them by caption, so each caption
    // must stay unique among the window's push buttons and match the tr() text used in the
    // connects below.
    for (const QString& caption : {tr("备份"), tr("恢复"), tr("返回")}) {
        auto* b = new QPushButton(caption, this);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    auto* group = new QGroupBox(tr("自动备份目录设置(退出软件时，会自动备份到指定的目录下)"), this);
    auto* autoRow = new QHBoxLayout(group);
    auto_ = new QLineEdit(group);
    auto_->setObjectName("autoFolder");
    auto* autoButton = new QPushButton(tr("选择备份目录"), group);
    autoRow->addWidget(new QLabel(tr("自动备份目录"), group));
    autoRow->addWidget(auto_, 1);
    autoRow->addWidget(autoButton);
    layout->addWidget(group);
    layout->addStretch();

    // toggled fires for the button switched off as well as the one switched on; reacting only to
    // "on" runs chooseMode once per switch.
    connect(defaultRadio_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) chooseMode();
    });
    connect(folderRadio_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) chooseMode();
    });
    connect(restoreRadio_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) chooseMode();
    });
    connect(folderButton_, &QPushButton::clicked, this, [this] { pickFolder(); });
    connect(restoreButton_, &QPushButton::clicked, this, [this] { pickRestoreFile(); });
    connect(autoButton, &QPushButton::clicked, this, [this] { pickAutoFolder(); });
    connect(button(tr("备份")), &QPushButton::clicked, this, [this] { backup(); });
    connect(button(tr("恢复")), &QPushButton::clicked, this, [this] { restore(); });
    connect(button(tr("返回")), &QPushButton::clicked, this, [this] { closeWindow(); });

    folder_->setText(defaultFolder());
    Settings& settings = services_.settings;
    // An empty automatic folder is filled with the default and written to the file at once, before
    // the operator does anything.
    if (settings.strautopath.trimmed().isEmpty()) settings.strautopath = defaultFolder();
    auto_->setText(settings.strautopath);
    settings.save();
    defaultRadio_->setChecked(true);
    chooseMode();
}

// Returns the first push button whose text equals the caption, or nullptr when none does.
QPushButton* TFormxtbf::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

QString TFormxtbf::defaultFolder() const {
    return QDir(home_).filePath("backup");
}

void TFormxtbf::chooseMode() {
    const bool chosenFolder = folderRadio_->isChecked();
    const bool restoring = restoreRadio_->isChecked();
    // Returning to the default mode replaces whatever was typed in chosen-folder mode.
    if (defaultRadio_->isChecked()) folder_->setText(defaultFolder());
    folder_->setEnabled(chosenFolder);
    folderButton_->setEnabled(chosenFolder);
    restore_->setEnabled(restoring);
    if (chosenFolder) folder_->setFocus();
    if (restoring) restore_->setFocus();
}

bool TFormxtbf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == folder_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only letters, digits and Backspace are typed here; other folders are chosen with "...".
        if (!text.isEmpty() && key->key() != Qt::Key_Backspace && !text.at(0).isLetterOrNumber() &&
            text.at(0).isPrint()) {
            QApplication::beep();
            return true;
        }
    }
    if (watched == restore_) {
        if (event->type() == QEvent::FocusIn) {
            restoreButton_->show();
        } else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != restoreButton_) {
            restoreButton_->hide();
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void TFormxtbf::pickFolder() {
    Tqdljfm dialog(services_, folder_->text(), this);
    // The field changes only when the dialog is accepted.
    if (services_.dialogs.run(dialog) == QDialog::Accepted) folder_->setText(dialog.folder());
}

void TFormxtbf::pickAutoFolder() {
    TFormqdlj2 dialog(services_, auto_->text(), this);
    // The field is refreshed from settings.strautopath, not from the dialog object.
    if (services_.dialogs.run(dialog) == QDialog::Accepted) auto_->setText(services_.settings.strautopath);
}

void TFormxtbf::pickRestoreFile() {
    const QString file = chooseRestoreFile ? chooseRestoreFile(this) : QString();
    if (!file.isEmpty()) restore_->setText(QDir::toNativeSeparators(file));
    // A cancelled choice leaves the field as it was, but the button is hidden in either case.
    restoreButton_->hide();
}

void TFormxtbf::backup() {
    Prompt& prompt = services_.prompt;
    // In restore mode there is no backup target to write to.
    if (restoreRadio_->isChecked()) {
        prompt.info(tr("请您先选择备份路径！"));
        return;
    }
    const auto copier = storeCopier(home_, services_.settings, services_.clock);
    if (!copier) {
        prompt.warn(copier.message(), copier.refusal().caption);
        return;
    }
    // The default folder is the program's own: it is made when missing, the owner's only.
    if (defaultRadio_->isChecked()) makePrivateFolder(defaultFolder());
    const auto file = checkBackupFolder(*copier.value(), home_, folder_->text());
    if (!file) {
        prompt.warn(file.message(), file.refusal().caption);
        return;
    }
    // The lambda captures by reference; copier and file stay alive because run returns only with
    // the result.
    const auto written = notice_.run(tr("系统正在进行数据备份,请稍候..."), [&] {
        return backUp(services_.session, *copier.value(), file.value());
    });
    if (!written) {
        prompt.error(written.message(), written.refusal().caption);
        return;
    }
    prompt.info(tr("数据备份完毕"), tr("提示"));
    // The window closes only on success; after an error it stays open for another try.
    closeWindow();
}

void TFormxtbf::restore() {
    Prompt& prompt = services_.prompt;
    // Both the restore mode and a non-empty file are required.
    if (!restoreRadio_->isChecked() || restore_->text().trimmed().isEmpty()) {
        prompt.info(tr("请您先选择需恢复的源数据路径！"));
        return;
    }
    const auto copier = storeCopier(home_, services_.settings, services_.clock);
    if (!copier) {
        prompt.warn(copier.message(), copier.refusal().caption);
        return;
    }
    // A store the program cannot restore is said so before the question.
    if (const auto possible = copier.value()->canRestore(); !possible) {
        prompt.warn(possible.message(), possible.refusal().caption);
        return;
    }
    if (!prompt.ask(tr("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!"), tr("提示")))
        return;
    const QString chosen = restore_->text().trimmed();
    const auto source = checkRestoreSource(*copier.value(), chosen);
    if (!source) {
        prompt.warn(source.message(), source.refusal().caption);
        return;
    }
    const auto staged = notice_.run(tr("系统正在进行数据恢复,请稍候..."), [&] {
        return ::stageRestore(services_.session, *copier.value(), chosen);
    });
    if (!staged) {
        prompt.error(staged.message(), staged.refusal().caption);
        return;
    }
    // The install runs directly here, between begin and end; end is called before any error is
    // shown, so the notice never outlives the result.
    notice_.begin(tr("系统正在进行数据恢复,请稍候..."));
    const auto installed = ::installRestore(services_.session, *copier.value(), services_.db, staged.value());
    notice_.end();
    if (!installed) {
        prompt.error(installed.message(), installed.refusal().caption);
        return;
    }
    prompt.info(tr("数据已经恢复!"), tr("提示"));
    closeWindow();
    // Called after the window is closed, and only on success and when a callback is set.
    if (restored) restored();
}

void TFormxtbf::closeEvent(QCloseEvent* event) {
    // An empty field leaves the saved folder as it was; otherwise the text is stored and the
    // settings file is written before the window closes.
    const QString folder = auto_->text().trimmed();
    if (!folder.isEmpty()) {
        services_.settings.strautopath = folder;
        services_.settings.save();
    }
    ChildWindow::closeEvent(event);
}
