#pragma once

#include "core/child_window.h"
#include "platform/database.h"
#include "platform/outcome.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// Tyhsqglfm "用户授权管理": grants main functions and sub-functions to an operator and revokes
// them. The list whose heading is red (the one that last had the focus) decides what "授 权" grants.
class Tyhsqglfm : public ChildWindow {
    Q_OBJECT
  public:
    enum class List { Main, Sub, Granted };

    explicit Tyhsqglfm(Services& services, QWidget* parent = nullptr);

    QComboBox* codeBox() const { return code_; }
    QLabel* nameLabel() const { return name_; }
    QListWidget* list(List which) const;
    QLabel* heading(List which) const;
    QPushButton* grantButton() const { return grant_; }
    QPushButton* grantAllButton() const { return grantAll_; }
    QPushButton* revokeButton() const { return revoke_; }
    QPushButton* revokeAllButton() const { return revokeAll_; }
    List redList() const { return red_; }

    // What entering each list does: the heading turns red and the buttons follow.
    void enterList(List which);
    void setCode(const QString& code);
    void selectMain(int row);
    void grant();
    void grantAll();
    void revoke();
    void revokeAll();
    void doubleClickMain();
    void doubleClickSub();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString code() const;
    void fillCodes();
    void loadMain();
    void loadSubs();
    bool loadGrants(const QString& code);
    // Fills a list from a read; a failed read empties it and shows the database's message.
    bool fill(QListWidget* list, const Outcome<QList<Row>>& read, const QString& field);
    void codeChanged(const QString& text);
    Row selectedRow(List which) const;
    bool showOutcome(const QString& message, const QString& caption, bool ok, const QString& done = {});

    QComboBox* code_;
    QLabel* name_;
    QListWidget* lists_[3];
    QLabel* headings_[3];
    QPushButton* grant_;
    QPushButton* grantAll_;
    QPushButton* revoke_;
    QPushButton* revokeAll_;
    List red_ = List::Main;
    bool grantsOpen_ = false;
    bool filling_ = false;
};
