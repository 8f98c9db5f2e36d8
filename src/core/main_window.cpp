/*
 * Builds the main frame: menus and navigator buttons from the catalogue, six status panels, and an
 * MDI area that shows one function window at a time. Subsystems register a window factory or an
 * action under each entry name, and menu triggers, navigator clicks and openWindow all resolve
 * through those two tables. Each path is gated by the action's enabled state, which the log-in
 * grants set. Timers drive the delayed log-in, the idle server check, reconnect retries and the
 * store-file watch.
 */
#include "core/main_window.h"

#include "platform/database.h"
#include "platform/store_file_check.h"

#include "core/menu_catalogue.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/version.h"
#include "platform/prompt.h"
#include "platform/sms_worker.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTime>
#include <QVBoxLayout>
#include <QWindow>

MainWindow::MainWindow(Services& services, const QString& home, QWidget* parent)
    : QMainWindow(parent), services_(services), home_(home) {
    setObjectName("TFormmain");
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdi");
    mdi_->setBackground(QBrush(QColor(0xF6, 0xE9, 0xEE)));
    setCentralWidget(mdi_);
    buildMenus();
    buildNavigator();
    buildStatusBar();
    // Single-shot, so the log-in dialog runs once per start, a second after startLoginTimer.
    loginTimer_.setSingleShot(true);
    loginTimer_.setInterval(1000);
    connect(&loginTimer_, &QTimer::timeout, this, [this] { runLogin(); });
    // Repeats every five seconds while the server is lost; showServerConnection starts and stops
    // it.
    serverRetryTimer_.setInterval(5000);
    connect(&serverRetryTimer_, &QTimer::timeout, this, [this] { tryServerAgain(); });
    // The panels exist by now because buildStatusBar ran above. The destructor removes this
    // listener, so the database never calls into a destroyed window.
    services_.db.setConnectionListener([this](bool connected) { showServerConnection(connected); });
    // An idle counter learns of a server that went away from a light question every few seconds,
    // not from the operator's next checkout.
    serverCheckTimer_.setInterval(15000);
    connect(&serverCheckTimer_, &QTimer::timeout, this, [this] { checkServer(); });
    // The idle check runs only against the Postgres dialect; other dialects never start it.
    if (services_.db.dialect().kind() == Dialect::Postgres) serverCheckTimer_.start();
    // The company name may have been saved in the parameters window just closed.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { refreshTitle(); });
    refreshTitle();
    resize(1200, 800);
}

// Every entry starts disabled, and visible unless hidden. Only the four help-menu entries are
// enabled here, since they need no grant.
void MainWindow::buildMenus() {
    for (const MenuDef& m : menuCatalogue()) {
        QMenu* menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.name);
        menus_.insert(m.name, menu->menuAction());
        for (const MenuEntry& e : m.entries) {
            if (e.name.isEmpty()) {
                QAction* sep = menu->addSeparator();
                sep->setVisible(!e.hidden);
                continue;
            }
            QAction* a = menu->addAction(e.caption);
            a->setObjectName(e.name);
            a->setVisible(!e.hidden);
            a->setEnabled(false); // nothing is usable before a log-in
            actions_.insert(e.name, a);
            connect(a, &QAction::triggered, this, [this, name = e.name] { trigger(name); });
        }
    }
    action("N9")->setShortcut(QKeySequence(Qt::Key_F1));
    registerAction("N9", [this] { openHelpFolder(); });
    registerAction("N4", [this] {
        services_.prompt.info(tr("沐岚美容会员管理系统\n使用中遇到问题，请与本店系统管理员联系，"
                                 "或查看“软件操作帮助”中的说明文档。"),
                              tr("在线帮助"));
    });
    registerAction("N_about", [this] { services_.prompt.info(aboutText(), tr("关于")); });
    registerAction("N_exit", [this] { close(); });
    for (const char* always : {"N9", "N4", "N_about", "N_exit"})
        action(QString::fromLatin1(always))->setEnabled(true);
}

void MainWindow::buildNavigator() {
    auto* dock = new QDockWidget(tr("导航向导"), this);
    dock->setObjectName("navigator");
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* panel = new QWidget(dock);
    auto* layout = new QVBoxLayout(panel);
    auto* roll = new QPushButton(tr("收起导航"), panel);
    roll->setObjectName("navigatorRoll");
    layout->addWidget(roll);
    auto* buttons = new QWidget(panel);
    auto* buttonLayout = new QVBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    for (const NavigatorButton& b : navigatorButtons()) {
        auto* button = new QPushButton(b.caption, buttons);
        button->setMinimumHeight(34);
        button->setProperty("entry", b.entry);
        navButtons_ << button;
        buttonLayout->addWidget(button);
        // The one button with no entry runs the reminder check instead of navigating.
        if (b.entry.isEmpty()) {
            connect(button, &QPushButton::clicked, this, [this] { runReminderCheck(); });
        } else {
            connect(button, &QPushButton::clicked, this, [this, entry = b.entry] { navigate(entry); });
        }
    }
    layout->addWidget(buttons);
    layout->addStretch();
    // Hides or shows only the buttons, and the roll button's caption follows the new state.
    connect(roll, &QPushButton::clicked, this, [buttons, roll] {
        buttons->setVisible(!buttons->isVisible());
        roll->setText(buttons->isVisible() ? tr("收起导航") : tr("展开导航"));
    });
    dock->setWidget(panel);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
}

// Panels are indexed by position: 0 and 2 are fixed labels, 1 holds the operator code, 3 the
// log-in date, 4 the SMS device and store warnings, and 5 the database. Other methods reach the
// panels by these numbers.
void MainWindow::buildStatusBar() {
    const int widths[] = {160, 160, 160, 160, 190, 190};
    const QString texts[] = {tr("当前操作员："),   QString(),
                             tr("日期："),         QString(),
                             tr("短信设备未连接"), tr("数据库：") + services_.db.description()};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(texts[i], this);
        label->setObjectName(QString("statusPanel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (i == 0 || i == 2) label->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(label);
        statusPanels_ << label;
    }
}

// Before grants are applied, startsEnabled decides, so s_ entries stay off; afterwards the granted
// set decides. An entry with no action in the menu is stored without any enabling.
void MainWindow::registerWindow(const QString& entry, Factory factory) {
    factories_.insert(entry, std::move(factory));
    if (QAction* a = action(entry)) a->setEnabled(grantsApplied_ ? isGranted(entry) : startsEnabled(entry));
}

void MainWindow::registerAction(const QString& entry, std::function<void()> fn) {
    entryActions_.insert(entry, std::move(fn));
}

bool MainWindow::isRegistered(const QString& entry) const {
    return factories_.contains(entry) || entryActions_.contains(entry);
}

// Entry actions are looked up first, then menu actions by menu name; an unknown name gives null.
QAction* MainWindow::action(const QString& name) const {
    return actions_.value(name, menus_.value(name));
}

QPushButton* MainWindow::navigatorButton(const QString& caption) const {
    for (QPushButton* b : navButtons_)
        if (b->text() == caption) return b;
    return nullptr;
}

QList<QWidget*> MainWindow::openWindows() const {
    QList<QWidget*> out;
    for (QMdiSubWindow* sw : mdi_->subWindowList())
        if (sw->widget()) out << sw->widget();
    return out;
}

void MainWindow::trigger(const QString& entry) {
    if (auto fn = entryActions_.value(entry)) {
        fn();
        return;
    }
    openWindow(entry);
}

// Nothing opens for an unknown, disabled or unregistered entry, and in those cases the open
// windows are left as they are.
QWidget* MainWindow::openWindow(const QString& entry) {
    // The grant is checked here too, not only through the menu's enabled state.
    QAction* a = action(entry);
    if (!a || !a->isEnabled() || !factories_.contains(entry)) return nullptr;
    // Every sub-window is closed before the factory runs, so a factory that returns null leaves
    // the area empty.
    for (QMdiSubWindow* sw : mdi_->subWindowList())
        sw->close();
    refreshTitle();
    QWidget* w = factories_.value(entry)(*this);
    if (!w) return nullptr;
    return showChild(w, true);
}

// The child and its frame are both deleted on close, so each opening builds anew and nothing
// lingers. A child that is not maximized is placed at the area's top-left.
QWidget* MainWindow::showChild(QWidget* w, bool maximized) {
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = mdi_->addSubWindow(w);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (maximized) {
        frame->showMaximized();
    } else {
        frame->move(0, 0);
        frame->show();
    }
    w->setFocus();
    return w;
}

// Unlike trigger, this path tells the operator why when the entry is disabled or unknown. An
// action runs only when its entry is enabled.
QWidget* MainWindow::navigate(const QString& entry) {
    QAction* a = action(entry);
    if (!a || !a->isEnabled()) {
        services_.prompt.info(tr("您没有此操作权限"));
        return nullptr;
    }
    if (auto fn = entryActions_.value(entry)) {
        fn();
        return nullptr;
    }
    return openWindow(entry);
}

// Menus not governed, such as the help menu, are not touched. In the others, an entry is enabled
// only when it is both granted and registered, so a granted entry with no window stays off.
void MainWindow::applyGrants(const QSet<QString>& granted) {
    granted_ = granted;
    grantsApplied_ = true;
    for (const MenuDef& m : menuCatalogue()) {
        if (!m.governed) continue;
        // menus_ holds each menu's own action, so this keeps the menu title clickable even when
        // none of its entries is granted.
        if (QAction* menu = menus_.value(m.name)) menu->setEnabled(true); // menus themselves stay usable
        for (const MenuEntry& e : m.entries) {
            if (e.name.isEmpty()) continue;
            QAction* a = actions_.value(e.name);
            if (!a) continue;
            const bool usable = granted.contains(e.name) && isRegistered(e.name);
            // An entry kept out of the delivered menu appears only for operators granted it.
            if (e.hidden) a->setVisible(usable);
            a->setEnabled(usable);
        }
    }
}

// A failed read clears every grant before the error is shown, so no governed entry stays enabled
// from an earlier log-in.
void MainWindow::applyReadGrants(const Outcome<QSet<QString>>& read) {
    applyGrants(read.ok() ? read.value() : QSet<QString>());
    if (!read.ok())
        services_.prompt.error(tr("无法读取操作员权限：") + read.message(), read.refusal().caption);
}

bool MainWindow::isGranted(const QString& entry) const {
    return granted_.contains(entry);
}

void MainWindow::setOperatorStatus(const QString& code, const QDate& loginDate) {
    statusPanels_[1]->setText(code);
    statusPanels_[3]->setText(loginDate.toString("yyyy-MM-dd"));
}

void MainWindow::setSmsStatus(const QString& text) {
    statusPanels_[4]->setText(text);
}

// Only the setting value "Y" starts a connection; otherwise the SMS panel keeps its earlier text.
void MainWindow::startSmsConnection() {
    if (services_.settings.strfdxr != "Y") return;
    setSmsStatus(tr("正在连接短信设备……"));
    auto* job = new SmsConnectJob(services_.sms, services_.settings.icom, this);
    // The job is parented to the window and is deleted once it reports, after the result is shown.
    connect(job, &SmsConnectJob::finished, this, [this, job](const SmsConnection& c) {
        showSmsConnection(c);
        job->deleteLater();
    });
    job->start();
}

void MainWindow::showSmsConnection(const SmsConnection& connection) {
    services_.session.smsConnected = connection.connected;
    setSmsStatus(connection.connected ? tr("短信设备连接成功,芯片为:") + connection.chip + "!"
                                      : tr("短信设备连接失败!"));
    statusPanels_[4]->setToolTip(connection.error);
}

QString MainWindow::statusText(int panel) const {
    return panel >= 0 && panel < statusPanels_.size() ? statusPanels_[panel]->text() : QString();
}

void MainWindow::refreshTitle() {
    // The desktop shows the application's display name after the title of every window of the
    // program, dialogs included; that name is the company, so the title does not repeat it.
    const QString company = services_.session.shopName.trimmed();
    // The name is compared before it is set, so only a real change of the company name pushes the
    // title to the native window again.
    const bool renamed = QGuiApplication::applicationDisplayName() != company;
    QGuiApplication::setApplicationDisplayName(company);
    setWindowTitle(tr("沐岚美容会员管理系统软件") + QStringLiteral(" - ") +
                   tr("版本 %1").arg(programVersion()));
    // The title itself has not changed, so the desktop is told again to show the new name.
    if (renamed && windowHandle()) windowHandle()->setTitle(windowTitle());
}

QString MainWindow::aboutText() const {
    QString text = tr("沐岚美容会员管理系统软件") + "\n" + tr("版本 %1").arg(programVersion()) + "\n" +
                   tr("公司名称：%1").arg(services_.session.shopName) + "\n" + tr("程序目录：%1").arg(home_);
    if (!services_.settings.localAddress.isEmpty())
        text += "\n" + tr("本机地址：%1").arg(services_.settings.localAddress);
    return text;
}

void MainWindow::startLoginTimer() {
    loginTimer_.start();
}

// A repeated start only changes the interval and restarts the timer. The flag keeps the timeout
// from being connected twice, which would run the check twice per tick.
void MainWindow::startStoreWatch(int intervalMs) {
    storeWatch_.setInterval(intervalMs);
    // Connected once, however often the watch is started.
    if (!storeWatchConnected_) {
        connect(&storeWatch_, &QTimer::timeout, this, [this] { checkStoreFile(); });
        storeWatchConnected_ = true;
    }
    storeWatch_.start();
}

// Returns true on every tick that finds the file replaced. The panel text and the error box appear
// only once, and the watch stops at that point.
bool MainWindow::checkStoreFile() {
    if (!storeFileReplaced(services_.db)) return false;
    if (!storeReplacedShown_) {
        storeReplacedShown_ = true;
        storeWatch_.stop();
        statusPanels_[4]->setText(storeReplacedMessage());
        services_.prompt.error(storeReplacedMessage(), tr("提示"));
    }
    return true;
}

// Stops the timer itself, so a direct call, as from tests, is not followed by a second log-in.
// With no handler set, the log-in counts as refused, and a refused log-in closes the whole window.
bool MainWindow::runLogin() {
    loginTimer_.stop();
    const bool accepted = loginHandler_ ? loginHandler_() : false;
    if (!accepted) {
        close();
        return false;
    }
    refreshTitle();
    emit loggedIn(services_.session.operatorCode);
    if (!services_.session.operatorCode.isEmpty()) runReminderCheck();
    return true;
}

void MainWindow::runReminderCheck() {
    if (reminderCheck_) reminderCheck_();
}

// Creates the help folder under the program home if it is absent, then opens it. The guide is
// written only when the folder holds nothing, so existing files are never overwritten.
void MainWindow::openHelpFolder() {
    const QString folder = QDir(home_).filePath(QStringLiteral("帮助说明"));
    QDir().mkpath(folder);
    // A new shop's help folder starts with a short guide rather than empty.
    const QString guide = QDir(folder).filePath(QStringLiteral("使用说明.txt"));
    if (QDir(folder).isEmpty()) {
        QFile f(guide);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
            f.write(tr("沐岚美容会员管理系统 使用说明\n\n"
                       "1. 基础数据管理：先设置会员卡级别、优惠方式、商品和服务、员工与套餐。\n"
                       "2. 会员管理：办理会员卡、充值、续次、挂失、补卡和退卡。\n"
                       "3. 会员消费：输入卡号、姓名拼音或手机号，录入消费项目后收费。\n"
                       "4. 会员查询统计：按会员、商品、员工、操作员和日期查询与打印。\n"
                       "5. 交班管理：交班统计本班收款，开始交班由下一位操作员登录。\n"
                       "6. 系统维护：定期备份数据。\n")
                        .toUtf8());
        }
    }
    services_.prompt.openFile(folder);
}

MainWindow::~MainWindow() {
    services_.db.setConnectionListener({});
}

void MainWindow::showServerConnection(bool connected) {
    if (statusPanels_.size() < 6) return;
    QLabel* panel = statusPanels_[5];
    // A reconnect stops the retries and clears the red style set while the link was lost; the time
    // in the text shows when the link came back.
    if (connected) {
        serverRetryTimer_.stop();
        panel->setStyleSheet(QString());
        // The news first: the panel is narrow, and the full text is in the tooltip.
        const QString text = tr("已重新连接数据库（%1）：").arg(QTime::currentTime().toString("HH:mm:ss")) +
                             services_.db.description();
        panel->setText(text);
        panel->setToolTip(text);
    } else {
        panel->setStyleSheet(QStringLiteral("color: #c00000;"));
        panel->setText(tr("无法连接数据库服务器 %1，正在重新连接…").arg(services_.db.serverName()));
        serverRetryTimer_.start();
    }
}

void MainWindow::checkServer() {
    Database& db = services_.db;
    // A lost connection is left to the retry timer, and an open transaction is never interrupted
    // by the probe.
    if (db.isLost() || db.inTransaction()) return;
    try {
        db.exec("select 1");
    } catch (const DbError&) {
        // The connection listener has shown it and the retries have started.
    }
}

// Stops the retry timer once the database is no longer lost. A tick is skipped while a transaction
// is open or a probe is still in flight.
void MainWindow::tryServerAgain() {
    Database& db = services_.db;
    if (!db.isLost()) {
        serverRetryTimer_.stop();
        return;
    }
    // Never under an operation's feet; the next tick comes soon.
    if (db.inTransaction() || serverProbeRunning_) return;
    const QString host = db.serverHost();
    // An empty host or a path starting with '/' means a local socket, where reconnect fails fast
    // instead of blocking.
    if (host.isEmpty() || host.startsWith('/')) {
        // The local socket: a server that is down refuses at once.
        db.reconnect();
        return;
    }
    // A server across the network may not answer at all: knock first without blocking the window,
    // and connect only once it answers.
    serverProbeRunning_ = true;
    auto* probe = new QTcpSocket(this);
    auto finish = [this, probe] {
        serverProbeRunning_ = false;
        probe->deleteLater();
    };
    connect(probe, &QTcpSocket::connected, this, [this, probe, finish] {
        probe->abort();
        finish();
        if (services_.db.isLost() && !services_.db.inTransaction()) services_.db.reconnect();
    });
    connect(probe, &QTcpSocket::errorOccurred, this, [finish] { finish(); });
    QTimer::singleShot(4000, probe, [probe, finish] {
        probe->abort();
        finish();
    });
    probe->connectToHost(host, quint16(db.serverPort()));
}

// Function windows close first, then the closing steps run in the order they were added, then the
// shutdown hook, and only after that is the close accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
    for (QMdiSubWindow* sw : mdi_->subWindowList())
        sw->close();
    for (const auto& step : closingSteps_)
        step();
    if (shutdownHook_) shutdownHook_();
    event->accept();
}
