#pragma once

#include <QDialog>
#include <QStorageInfo>
#include <functional>
#include <optional>

#include "core/services.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;

// Why a volume cannot take a backup: not mounted or not ready, an optical disc, or read-only.
std::optional<QString> volumeRefusal(const QStorageInfo& volume);
// The same for a folder, whose writing is also tried.
std::optional<QString> folderRefusal(const QString& folder);

// The drive, folder and file lists shared by the two folder dialogs. The folder list shows the
// sub-folders of the folder shown; a double click opens one, ".." goes up.
class FolderChooser : public QDialog {
    Q_OBJECT
  public:
    FolderChooser(Services& services, const QString& objectName, const QString& caption, const QString& start,
                  QWidget* parent = nullptr);

    QString folder() const { return folder_; }
    void showFolder(const QString& folder);
    // Chooses a drive by its root; an unusable one is refused and the list returns to the first.
    bool chooseDrive(const QString& root);
    // "新建文件夹": asks for the name and creates it in the folder shown.
    void newFolder();

    QComboBox* drives() const { return drives_; }
    QListWidget* folders() const { return folders_; }
    QListWidget* files() const { return files_; }
    QPushButton* button(const QString& caption) const;

    // The input box for the new folder's name (a test answers it).
    std::function<QString(QWidget*)> askName;

  protected:
    virtual void confirm() = 0;
    QLabel* note_ = nullptr;
    Services& services_;

  private:
    void fillDrives();
    QString folder_;
    QLabel* current_;
    QComboBox* drives_;
    QListWidget* folders_;
    QListWidget* files_;
};

// Tqdljfm "确定路径": the folder for a manual backup.
class Tqdljfm : public FolderChooser {
    Q_OBJECT
  public:
    Tqdljfm(Services& services, const QString& start, QWidget* parent = nullptr);

  protected:
    void confirm() override;
};

// TFormqdlj2 "自动备份路径选择": the folder of the automatic backup, stored in the settings.
class TFormqdlj2 : public FolderChooser {
    Q_OBJECT
  public:
    TFormqdlj2(Services& services, const QString& start, QWidget* parent = nullptr);

  protected:
    void confirm() override;
};
