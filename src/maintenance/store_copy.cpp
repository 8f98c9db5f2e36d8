#include "maintenance/store_copy.h"

#include "core/schema.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/private_files.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <optional>

namespace {

Refusal refusal(const QString& message) {
    return Refusal{message, {}, tr("提示")};
}

// A connection of its own, opened and closed on the thread that does the copying; the program's
// connection belongs to the window thread and is never shared.
class SideConnection {
  public:
    SideConnection(const QString& file, bool readOnly) {
        static std::atomic<int> next{0};
        name_ = QStringLiteral("maintenance-%1").arg(++next);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
        db.setDatabaseName(file);
        db.setConnectOptions(readOnly ? "QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"
                                      : "QSQLITE_BUSY_TIMEOUT=5000");
        if (!db.open()) error_ = db.lastError().text();
    }
    ~SideConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QSqlDatabase handle() const { return QSqlDatabase::database(name_, false); }

  private:
    QString name_;
    QString error_;
};

// The rows a statement returns as text, or the error.
Outcome<QStringList> column(const SideConnection& c, const QString& sql) {
    QSqlQuery q(c.handle());
    if (!q.exec(sql)) return Outcome<QStringList>::refuse(q.lastError().text());
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

Outcome<Done> damaged(const QString& detail) {
    return refusal(tr("所选文件已损坏或不是本系统的数据文件：") + detail);
}

bool renameOver(const QString& from, const QString& to, QString* error) {
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    if (ec && error) *error = QString::fromStdString(ec.message());
    return !ec;
}

// Writes a consistent copy of the database open on `c` to `target` through SQLite: one read
// transaction, so the copy holds committed data only. The target is made owner-only before SQLite
// writes into it (VACUUM INTO accepts an empty file).
Outcome<Done> vacuumInto(const SideConnection& c, const QString& target) {
    QString error;
    if (!createPrivateFile(target, &error)) return refusal(tr("无法创建文件：") + error);
    QSqlQuery q(c.handle());
    if (!q.prepare("VACUUM INTO :target")) {
        QFile::remove(target);
        return refusal(q.lastError().text());
    }
    q.bindValue(":target", target);
    if (!q.exec()) {
        error = q.lastError().text();
        q.finish();
        QFile::remove(target);
        return refusal(error);
    }
    q.finish();
    syncFile(target);
    return Done{};
}

class SqliteCopier : public StoreCopier {
  public:
    SqliteCopier(const QString& home, const Settings& settings, const Clock& clock)
        : home_(home), settings_(settings), clock_(clock), live_(storeFilePath(home)) {}

    QString suffix() const override { return QStringLiteral(".db"); }
    QString liveFile() const override { return live_; }

    Outcome<Done> makeCopy(const QString& target) override {
        if (QFileInfo::exists(target)) return refusal(tr("目标文件已存在：") + target);
        SideConnection c(live_, true);
        if (!c.ok()) return refusal(c.error());
        // A read transaction of its own: the copy holds one consistent state even while the
        // program stays open and other counters keep writing.
        return vacuumInto(c, target);
    }

    Outcome<Done> checkCopy(const QString& file, CopyCheck check) override {
        const QFileInfo info(file);
        if (!info.isFile()) return refusal(tr("以前备份的路径或文件找不到,不能恢复！"));
        if (info.size() == 0) return refusal(tr("所选文件是空文件，不是本系统的数据文件！"));
        SideConnection c(file, true);
        if (!c.ok()) return damaged(c.error());
        const auto verdict =
            column(c, check == CopyCheck::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check");
        if (!verdict) return damaged(verdict.message());
        if (verdict.value() != QStringList{"ok"}) return damaged(verdict.value().mid(0, 3).join("; "));
        const auto names = column(c, "select name from sqlite_master where type='table'");
        if (!names) return damaged(names.message());
        if (!names.value().contains("schema_version")) return refusal(tr("所选文件不是本系统的数据文件！"));
        const auto version = column(c, "select max(version) from schema_version");
        if (!version || version.value().isEmpty()) return damaged(version.message());
        const int v = version.value().first().toInt();
        if (v < 1) return refusal(tr("所选文件不是本系统的数据文件！"));
        if (v > schema::kCurrentVersion) return refusal(tr("所选文件来自较新版本的软件，本程序不能使用！"));
        for (const TableDef& t : schema::tables()) {
            if (!t.scratch && !names.value().contains(t.name))
                return refusal(tr("所选文件不是本系统的数据文件（缺少数据表 %1）！").arg(t.name));
        }
        // Without an operator nobody could log in, without the parameters row nothing prints.
        for (const char* table : {"userk", "fy_qtcsb"}) {
            const auto rows = column(c, QStringLiteral("select count(*) from %1").arg(table));
            if (!rows || rows.value().value(0).toInt() == 0)
                return refusal(tr("所选文件缺少系统数据（%1），不能使用！").arg(table));
        }
        return Done{};
    }

    Outcome<Done> canRestore() const override { return Done{}; }

    Outcome<QString> stageRestore(const QString& chosen) override {
        using R = Outcome<QString>;
        if (const auto busy = journalRefusal(live_)) return R(*busy);
        // A journal beside the chosen file holds writes that never committed (a copy taken while a
        // program wrote, or the file of a program that did not close normally): its bytes alone are
        // not a state the shop was ever in.
        if (hasJournal(chosen))
            return R(refusal(
                tr("所选文件正在被其它程序写入或未正常关闭，不能用来恢复。请选择正常关闭时做的备份。")));
        // Without a live file the last restore was stopped halfway; the next start sorts it out,
        // and the staged copy may be the only copy of the shop.
        if (!QFileInfo::exists(live_)) return R(refusal(tr("数据文件不存在，请重新启动程序后再恢复！")));
        const QString staged = stagedRestorePath(home_);
        if (QFileInfo::exists(staged) && !QFile::remove(staged))
            return R(refusal(tr("无法删除临时文件：") + staged));
        {
            const QFileInfo info(chosen);
            if (!info.isFile()) return R(refusal(tr("以前备份的路径或文件找不到,不能恢复！")));
            if (info.size() == 0) return R(refusal(tr("所选文件是空文件，不是本系统的数据文件！")));
            SideConnection source(chosen, true);
            if (!source.ok()) return R(damaged(source.error()).refusal());
            const auto copied = vacuumInto(source, staged);
            if (!copied) return R(damaged(copied.message()).refusal());
        }
        const auto checked = checkCopy(staged, CopyCheck::Full);
        if (!checked) {
            QFile::remove(staged);
            return R(checked.refusal());
        }
        return staged;
    }

    Outcome<Done> installRestore(Database& db, const QString& staged) override {
        if (const auto busy = journalRefusal(live_)) return *busy;
        const QString aside = setAsideStorePath(home_);
        const QString folder = QFileInfo(live_).path();
        const QString failed = tr("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!");
        QString error;
        db.close();
        step(RestoreStep::Closed);
        // The rename replaces the copy set aside by an earlier restore in one step.
        if (!renameOver(live_, aside, &error)) {
            reopen(db);
            return refusal(failed + "\n" + error);
        }
        step(RestoreStep::SetAside);
        if (!renameOver(staged, live_, &error)) {
            renameOver(aside, live_, nullptr);
            syncFolder(folder);
            reopen(db);
            return refusal(failed + "\n" + error);
        }
        step(RestoreStep::InPlace);
        syncFolder(folder);
        step(RestoreStep::Synced);
        if (openStore(db, home_, settings_, clock_, &error, false)) return Done{};
        // The copy passed its checks but the program cannot work with it: the old store goes back,
        // in one rename, so there is a live file at every moment.
        db.close();
        renameOver(aside, live_, nullptr);
        syncFolder(folder);
        QString again;
        const bool back = openStore(db, home_, settings_, clock_, &again, false);
        return refusal(tr("恢复的数据无法打开，原有数据已还原：") + error +
                       (back ? QString() : "\n" + tr("原有数据也无法打开：") + again));
    }

  private:
    static bool hasJournal(const QString& file) {
        for (const char* ending : {"-journal", "-wal"})
            if (QFileInfo::exists(file + ending)) return true;
        return false;
    }

    // Another program in the middle of writing leaves its journal beside the file.
    static std::optional<Refusal> journalRefusal(const QString& live) {
        if (hasJournal(live)) return refusal(tr("数据库正在被其它程序写入，请关闭其它程序后再恢复！"));
        return std::nullopt;
    }

    void step(RestoreStep s) {
        if (afterRestoreStep) afterRestoreStep(s);
    }

    void reopen(Database& db) {
        QString ignored;
        openStore(db, home_, settings_, clock_, &ignored, false);
    }

    QString home_;
    const Settings& settings_;
    const Clock& clock_;
    QString live_;
};

// The shared server's copies: `pg_dump -Fc` files, made by the counter and brought back by the
// server's administrator with `pg_restore`. A restore while other counters work on the server is
// not something a counter can do safely.
class PgCopier : public StoreCopier {
  public:
    explicit PgCopier(const Settings& settings) : settings_(settings) {}

    QString suffix() const override { return QStringLiteral(".dump"); }
    QString liveFile() const override { return {}; }

    Outcome<Done> makeCopy(const QString& target) override {
        if (QFileInfo::exists(target)) return refusal(tr("目标文件已存在：") + target);
        if (const auto bad = unusableName()) return *bad;
        QString error;
        // pg_dump writes into the file made here, keeping its owner-only mode.
        if (!createPrivateFile(target, &error)) return refusal(tr("无法创建文件：") + error);
        const auto ran = run("pg_dump", pgDumpArguments(settings_, target));
        if (!ran) {
            QFile::remove(target);
            return ran;
        }
        syncFile(target);
        return Done{};
    }

    Outcome<Done> checkCopy(const QString& file, CopyCheck) override {
        const QFileInfo info(file);
        if (!info.isFile() || info.size() == 0) return refusal(tr("备份文件是空的：") + file);
        QString listing;
        const auto listed = run("pg_restore", {"--list", "--", file}, &listing);
        if (!listed) return damaged(listed.message());
        // Every table of the store, with its rows, is in the dump.
        for (const TableDef& t : schema::tables()) {
            if (t.scratch) continue;
            const QRegularExpression data("\\bTABLE DATA \\S+ " + QRegularExpression::escape(t.name) + "\\b");
            if (!data.match(listing).hasMatch()) return damaged(tr("缺少数据表 %1").arg(t.name));
        }
        return Done{};
    }

    Outcome<Done> canRestore() const override {
        return refusal(
            tr("共享数据库服务器上的数据不能在收银台恢复：请让所有收银台退出程序，由服务器管理员用 "
               "pg_restore 恢复备份文件（见说明文件“在共享服务器上恢复数据”）。"));
    }
    Outcome<QString> stageRestore(const QString&) override {
        return Outcome<QString>(canRestore().refusal());
    }
    Outcome<Done> installRestore(Database&, const QString&) override { return canRestore(); }

  private:
    // A database name is passed as a name: one that would read as a connection string is refused.
    std::optional<Refusal> unusableName() const {
        const QString name = settings_.db_name.trimmed();
        if (name.isEmpty() || name.contains('=') || name.contains("://"))
            return refusal(tr("数据库名称无效：") + name);
        return std::nullopt;
    }

    Outcome<Done> run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
        QProcess p;
        p.setProcessEnvironment(pgDumpEnvironment(settings_));
        p.start(program, arguments);
        if (!p.waitForStarted())
            return refusal(tr("找不到 %1，请安装 postgresql-client 软件包。").arg(program));
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (output) *output = QString::fromUtf8(p.readAllStandardOutput());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return refusal(errors.isEmpty() ? tr("%1 未能完成").arg(program) : errors);
        return Done{};
    }

    const Settings& settings_;
};

} // namespace

QStringList pgDumpArguments(const Settings& settings, const QString& target) {
    QStringList args{"--format=custom", "--no-password", "--file=" + target};
    if (!settings.db_host.trimmed().isEmpty()) args << "--host=" + settings.db_host.trimmed();
    if (!settings.db_port.trimmed().isEmpty()) args << "--port=" + settings.db_port.trimmed();
    if (!settings.db_user.trimmed().isEmpty()) args << "--username=" + settings.db_user.trimmed();
    args << "--dbname=" + settings.db_name.trimmed();
    return args;
}

QProcessEnvironment pgDumpEnvironment(const Settings& settings) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty password leaves the client to read the user's ~/.pgpass.
    if (!settings.db_password.isEmpty())
        env.insert("PGPASSWORD", settings.db_password);
    else
        env.remove("PGPASSWORD");
    if (!env.contains("PGCONNECT_TIMEOUT")) env.insert("PGCONNECT_TIMEOUT", "10");
    return env;
}

Outcome<std::shared_ptr<StoreCopier>> storeCopier(const QString& home, const Settings& settings,
                                                  const Clock& clock) {
    if (settings.usesServer()) return std::shared_ptr<StoreCopier>(std::make_shared<PgCopier>(settings));
    return std::shared_ptr<StoreCopier>(std::make_shared<SqliteCopier>(home, settings, clock));
}
