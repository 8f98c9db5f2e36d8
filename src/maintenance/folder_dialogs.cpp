/*
 * Checks whether a volume or folder can take a backup, and builds the two folder dialogs on
 * FolderChooser. The base dialog fills the drive list from the mounted volumes. showFolder then
 * refreshes the folder and file lists, the path label and the selected drive. Drive choices,
 * double clicks and new folders all end in showFolder, and the OK button calls the subclass's
 * confirm. Tqdljfm simply accepts. TFormqdlj2 rejects a folder that folderRefusal refuses, and
 * otherwise saves it as strautopath before accepting.
 */
#include "maintenance/folder_dialogs.h"

#include "core/settings.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

// The checks run in order, so the first match decides the message. A mounted disc whose type reads
// "UDF" is lowercased to "udf" and gets the optical-disc message, even though it is also
// read-only.
std::optional<QString> volumeRefusal(const QStorageInfo& volume) {
    if (!volume.isValid() || !volume.isReady()) return QObject::tr("驱动器内没有磁盘!");
    const QString type = QString::fromLatin1(volume.fileSystemType()).toLower();
    if (type == "iso9660" || type == "udf") return QObject::tr("光盘是只读的存储器，不能保存!");
    if (volume.isReadOnly()) return QObject::tr("软盘不可写，请检查软盘是否写保护!");
    return std::nullopt;
}

std::optional<QString> folderRefusal(const QString& folder) {
    if (const auto refusal = volumeRefusal(QStorageInfo(folder))) return refusal;
    // Writing is tried, not assumed: a write-protected medium may still claim to be writable.
    QTemporaryDir probe(QDir(folder).filePath("data-XXXXXX"));
    // The probe directory is removed again when probe goes out of scope, so a folder that passes
    // is left as it was.
    if (!probe.isValid()) return QObject::tr("软盘不可写，请检查软盘是否写保护!");
    return std::nullopt;
}

FolderChooser::FolderChooser(Services& services, const QString& objectName, const QString& caption,
                             const QString& start, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // This is the default input box; a test can replace askName with a function that returns a
    // fixed answer.
    askName = [](QWidget* w) {
        return QInputDialog::getText(w, QObject::tr("新建文件夹"), QObject::tr("新文件夹名称："));
    };
    auto* layout = new QVBoxLayout(this);
    note_ = new QLabel(this);
    note_->setObjectName("note");
    note_->hide();
    layout->addWidget(note_);
    current_ = new QLabel(this);
    current_->setObjectName("current");
    layout->addWidget(current_);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    drives_ = new QComboBox(this);
    drives_->setObjectName("drives");
    folders_ = new QListWidget(this);
    folders_->setObjectName("folders");
    left->addWidget(folders_);
    left->addWidget(drives_);
    files_ = new QListWidget(this);
    files_->setObjectName("files");
    lists->addLayout(left, 1);
    lists->addWidget(files_, 1);
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    auto* create = new QPushButton(tr("新建文件夹"), this);
    auto* ok = new QPushButton(tr("确定&Y"), this);
    buttons->addStretch();
    buttons->addWidget(create);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    resize(560, 380);

    // The drive list has to be filled before the first showFolder, so that showFolder can select
    // the drive that holds the start folder.
    fillDrives();
    connect(drives_, &QComboBox::activated, this,
            [this](int index) { chooseDrive(drives_->itemData(index).toString()); });
    connect(folders_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Going up uses absoluteFilePath(".."), which showFolder's cleanPath then collapses. For
        // example, "/home/a/.." becomes "/home".
        showFolder(item->text() == ".." ? QDir(folder_).absoluteFilePath("..")
                                        : QDir(folder_).filePath(item->text()));
    });
    connect(create, &QPushButton::clicked, this, [this] { newFolder(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    // A start folder that does not exist falls back to the user's home folder.
    showFolder(QDir(start).exists() ? start : QDir::homePath());
}

QPushButton* FolderChooser::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

void FolderChooser::fillDrives() {
    drives_->clear();
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid()) continue;
        const QString type = QString::fromLatin1(v.fileSystemType());
        // Kernel and memory file systems are no place for a shop's copy.
        if (type == "proc" || type == "sysfs" || type == "devtmpfs" || type == "cgroup2" ||
            type == "devpts" || type == "mqueue" || type == "securityfs" || type == "debugfs")
            continue;
        drives_->addItem(v.rootPath(), v.rootPath());
    }
}

void FolderChooser::showFolder(const QString& folder) {
    folder_ = QDir::cleanPath(QDir(folder).absolutePath());
    folders_->clear();
    files_->clear();
    QDir dir(folder_);
    // A root folder has no parent, so it gets no ".." entry.
    if (!dir.isRoot()) folders_->addItem("..");
    folders_->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    files_->addItems(dir.entryList(QDir::Files, QDir::Name));
    const QString root = QStorageInfo(folder_).rootPath();
    const int index = drives_->findData(root);
    // A folder on a volume that fillDrives skipped has no matching entry, so the combo keeps its
    // previous selection.
    if (index >= 0) drives_->setCurrentIndex(index);
    current_->setText(QDir::toNativeSeparators(folder_));
}

bool FolderChooser::chooseDrive(const QString& root) {
    if (const auto refusal = volumeRefusal(QStorageInfo(root))) {
        services_.prompt.warn(*refusal);
        // After a refusal the dialog shows the first listed drive's root directly, without
        // checking that volume.
        if (drives_->count() > 0) showFolder(drives_->itemData(0).toString());
        return false;
    }
    showFolder(root);
    return true;
}

void FolderChooser::newFolder() {
    // With no askName, or a blank answer, nothing is created.
    const QString name = askName ? askName(this).trimmed() : QString();
    if (name.isEmpty()) return;
    // Only a slash, "." and ".." are refused here; any other invalid name is left for mkdir to
    // reject.
    if (name.contains('/') || name == "." || name == "..") {
        services_.prompt.warn(tr("文件夹名称不对！"));
        return;
    }
    // mkdir also fails when the folder already exists, so the exists check treats an existing name
    // as success and only refreshes the lists.
    if (!QDir(folder_).mkdir(name) && !QDir(folder_).exists(name)) {
        services_.prompt.warn(tr("无法创建文件夹：") + QDir(folder_).filePath(name));
        return;
    }
    showFolder(folder_);
}

Tqdljfm::Tqdljfm(Services& services, const QString& start, QWidget* parent)
    : FolderChooser(services, "Tqdljfm", tr("确定路径"), start, parent) {}

void Tqdljfm::confirm() {
    // Nothing is checked here; the caller reads folder() after the dialog is accepted.
    accept();
}

TFormqdlj2::TFormqdlj2(Services& services, const QString& start, QWidget* parent)
    : FolderChooser(services, "TFormqdlj2", tr("自动备份路径选择"), start, parent) {
    note_->setText(tr("提示：双击左上边的列表可以选择备份路径！"));
    note_->show();
}

void TFormqdlj2::confirm() {
    // The settings are saved only after the folder passes the volume and write checks; a refused
    // folder keeps the dialog open.
    if (const auto refusal = folderRefusal(folder())) {
        services_.prompt.warn(*refusal);
        return;
    }
    services_.settings.strautopath = folder();
    services_.settings.save();
    accept();
}
