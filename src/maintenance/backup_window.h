#pragma once

#include <functional>

#include "core/child_window.h"

class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Ttsfm;

// TFormxtbf "数据备份与恢复": a manual backup into a folder, a restore from a chosen copy, and the
// folder of the automatic backup at shutdown.
class TFormxtbf : public ChildWindow {
    Q_OBJECT
  public:
    TFormxtbf(Services& services, const QString& home, Ttsfm& notice, QWidget* parent = nullptr);

    QLineEdit* folderField() const { return folder_; }
    QLineEdit* restoreField() const { return restore_; }
    QLineEdit* autoField() const { return auto_; }
    QPushButton* folderButton() const { return folderButton_; }
    QPushButton* restoreButton() const { return restoreButton_; }
    QRadioButton* defaultChoice() const { return defaultRadio_; }
    QRadioButton* folderChoice() const { return folderRadio_; }
    QRadioButton* restoreChoice() const { return restoreRadio_; }
    QPushButton* button(const QString& caption) const;

    void backup();
    void restore();

    // The file dialog behind the restore field's "...".
    std::function<QString(QWidget*)> chooseRestoreFile;
    // Called after a restore has replaced the database: the program asks for a new log-in.
    std::function<void()> restored;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void chooseMode();
    void pickFolder();
    void pickAutoFolder();
    void pickRestoreFile();
    QString defaultFolder() const;

    QString home_;
    Ttsfm& notice_;
    QLineEdit* folder_;
    QLineEdit* restore_;
    QLineEdit* auto_;
    QPushButton* folderButton_;
    QPushButton* restoreButton_;
    QRadioButton* defaultRadio_;
    QRadioButton* folderRadio_;
    QRadioButton* restoreRadio_;
};
