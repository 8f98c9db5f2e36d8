#pragma once

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

#include "core/services.h"
#include "platform/outcome.h"

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class SmsConnectJob;
struct SmsConnection;

// TFormmain: the frame with the menu, the navigator "导航向导" and the status line. Subsystems
// register the windows behind menu entries; an entry without a window stays disabled.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    using Factory = std::function<QWidget*(MainWindow&)>;

    explicit MainWindow(Services& services, const QString& home, QWidget* parent = nullptr);

    Services& services() { return services_; }
    QString home() const { return home_; }

    // The window behind a menu entry; each opening builds a fresh one.
    void registerWindow(const QString& entry, Factory factory);
    // An entry that runs an action instead of opening a window (e.g. "开始交班").
    void registerAction(const QString& entry, std::function<void()> action);
    bool isRegistered(const QString& entry) const;

    QAction* action(const QString& name) const;
    QPushButton* navigatorButton(const QString& caption) const;
    QMdiArea* mdiArea() const { return mdi_; }
    QList<QWidget*> openWindows() const;

    // The window-opening rule: close every other function window, then create the entry's window.
    // Refuses (nothing opens) when the entry is not granted. Returns the new window.
    QWidget* openWindow(const QString& entry);
    // The navigator's path: refuses with "您没有此操作权限" when the mirrored entry is disabled.
    QWidget* navigate(const QString& entry);
    // Shows a dialog-like window inside the frame: used by windows that open other child windows.
    QWidget* showChild(QWidget* window, bool maximized);

    // Enables exactly the granted entries (and granted menus) of the governed menus.
    void applyGrants(const QSet<QString>& granted);
    // Applies the grants as read at log-in. When they could not be read nothing is granted, and
    // the operator is told why instead of finding every entry disabled without a word.
    void applyReadGrants(const Outcome<QSet<QString>>& read);
    bool isGranted(const QString& entry) const;

    void setOperatorStatus(const QString& code, const QDate& loginDate);
    void setSmsStatus(const QString& text);
    // Connects the SMS device in the background when the settings ask for it (`strfdxr` "Y"), on
    // the port `icom`; the window stays usable meanwhile. The outcome goes to the status line and
    // the run-time flag.
    void startSmsConnection();
    void showSmsConnection(const SmsConnection& connection);
    QString statusText(int panel) const;
    // The shared server's connection on the status line: lost, it says so and the program tries
    // again in the background every few seconds; back, it says that too.
    void showServerConnection(bool connected);
    // One background attempt to reach the server again, and the idle check that notices the
    // server went away; public for tests.
    void tryServerAgain();
    void checkServer();

    // Log-in: the handler shows the log-in dialog and returns whether it was accepted.
    void setLoginHandler(std::function<bool()> handler) { loginHandler_ = std::move(handler); }
    void setReminderCheck(std::function<void()> check) { reminderCheck_ = std::move(check); }
    void setShutdownHook(std::function<void()> hook) { shutdownHook_ = std::move(hook); }
    // Runs as the window closes, after the function windows and before the shutdown hook.
    void addClosingStep(std::function<void()> step) { closingSteps_ << std::move(step); }
    // Starts the one-second log-in timer (start-up and "开始交班").
    void startLoginTimer();
    // Every few seconds, checks that the store's file is still the one the connection has open:
    // after a restore made by another program on this PC it is not, every write fails, and the
    // operator is told once to start the program again.
    void startStoreWatch(int intervalMs = 5000);
    // What the watch runs; true when the file was found replaced. Public for tests.
    bool checkStoreFile();
    // What the timer runs; public for tests.
    bool runLogin();
    void runReminderCheck();

    // "沐岚美容会员管理系统软件 - 版本 <n>", and the company from the receipt settings as the
    // application's display name, which the desktop shows after every window's title: a shop with
    // several PCs sees at once whose program it is.
    void refreshTitle();
    QString aboutText() const;

  signals:
    // After an accepted log-in, with the operator's code.
    void loggedIn(const QString& operatorCode);

  protected:
    void closeEvent(QCloseEvent* event) override;

  public:
    ~MainWindow() override;

  private:
    void buildMenus();
    void buildNavigator();
    void buildStatusBar();
    void openHelpFolder();
    void trigger(const QString& entry);

    Services& services_;
    QString home_;
    QMdiArea* mdi_ = nullptr;
    QHash<QString, QAction*> actions_;
    QHash<QString, QAction*> menus_;
    QHash<QString, Factory> factories_;
    QHash<QString, std::function<void()>> entryActions_;
    QSet<QString> granted_;
    bool grantsApplied_ = false;
    QList<QPushButton*> navButtons_;
    QList<QLabel*> statusPanels_;
    QTimer loginTimer_;
    QTimer serverRetryTimer_;
    QTimer serverCheckTimer_;
    bool serverProbeRunning_ = false;
    QTimer storeWatch_;
    bool storeReplacedShown_ = false;
    bool storeWatchConnected_ = false;
    std::function<bool()> loginHandler_;
    std::function<void()> reminderCheck_;
    std::function<void()> shutdownHook_;
    QList<std::function<void()>> closingSteps_;
};
