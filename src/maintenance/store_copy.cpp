#include "maintenance/store_copy.h"

#include "core/schema.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <atomic>
#include <filesystem>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Maintenance", text);
}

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
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), ec);
    if (ec && error) *error = QString::fromStdString(ec.message());
    return !ec;
}

void ownerOnly(const QString& file) {
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
        QSqlQuery q(c.handle());
        if (!q.prepare("VACUUM INTO :target")) return refusal(q.lastError().text());
        q.bindValue(":target", target);
        if (!q.exec()) {
            const QString error = q.lastError().text();
            q.finish();
            QFile::remove(target);
            return refusal(error);
        }
        return Done{};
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

    Outcome<QString> stageRestore(const QString& chosen) override {
        using R = Outcome<QString>;
        if (const auto busy = journalRefusal()) return R(*busy);
        const QString staged = live_ + ".restore";
        if (QFileInfo::exists(staged) && !QFile::remove(staged))
            return R(refusal(tr("无法删除临时文件：") + staged));
        QFile source(chosen);
        if (!source.copy(staged)) return R(refusal(tr("无法复制所选文件：") + source.errorString()));
        ownerOnly(staged);
        const auto checked = checkCopy(staged, CopyCheck::Full);
        if (!checked) {
            QFile::remove(staged);
            return R(checked.refusal());
        }
        return staged;
    }

    Outcome<Done> installRestore(Database& db, const QString& staged) override {
        if (const auto busy = journalRefusal()) return *busy;
        const QString aside = QDir(QFileInfo(live_).path()).filePath("ravozad.before-restore.db");
        QString error;
        db.close();
        QFile::remove(aside);
        if (!renameOver(live_, aside, &error)) {
            reopen(db);
            return refusal(tr("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!") +
                           "\n" + error);
        }
        if (!renameOver(staged, live_, &error)) {
            renameOver(aside, live_, nullptr);
            reopen(db);
            return refusal(tr("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!") +
                           "\n" + error);
        }
        ownerOnly(live_);
        if (openStore(db, home_, settings_, clock_, &error, false)) return Done{};
        // The copy passed its checks but the program cannot work with it: the old store goes back.
        db.close();
        QFile::remove(live_);
        renameOver(aside, live_, nullptr);
        QString again;
        const bool back = openStore(db, home_, settings_, clock_, &again, false);
        return refusal(tr("恢复的数据无法打开，原有数据已还原：") + error +
                       (back ? QString() : "\n" + tr("原有数据也无法打开：") + again));
    }

  private:
    // Another program in the middle of writing leaves its journal beside the file.
    std::optional<Refusal> journalRefusal() const {
        for (const char* ending : {"-journal", "-wal"}) {
            if (QFileInfo::exists(live_ + ending))
                return refusal(tr("数据库正在被其它程序写入，请关闭其它程序后再恢复！"));
        }
        return std::nullopt;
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

} // namespace

Outcome<std::shared_ptr<StoreCopier>> storeCopier(const QString& home, const Settings& settings,
                                                  const Clock& clock) {
    using R = Outcome<std::shared_ptr<StoreCopier>>;
    if (settings.usesServer())
        return R::refuse(tr("共享数据库服务器的数据请由服务器管理员用 pg_dump 备份和 pg_restore 恢复。"), {},
                         tr("提示"));
    return std::shared_ptr<StoreCopier>(std::make_shared<SqliteCopier>(home, settings, clock));
}
