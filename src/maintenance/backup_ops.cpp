/*
 * Checks and performs the manual backup and restore for the window, and the automatic backup at
 * shutdown. Every copy goes through writeCheckedCopy: a ".partial" file is made and checked by the
 * StoreCopier, then renamed over the target. The manual operations check the "s_sjbf" grant first
 * and leave copying, staging and installing to the StoreCopier. automaticBackup names copies by
 * hour and prunes the older ones. runAutomaticBackup records a failure in a note file, which
 * takeAutomaticBackupFailure reads once, at the next start.
 */
#include "maintenance/backup_ops.h"

#include "core/grants.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/private_files.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

namespace {

// Every refusal built here carries the message and a fixed caption, with the middle field left
// empty.
Refusal notice(const QString& message) {
    return Refusal{message, {}, tr("提示")};
}

// canonicalFilePath is empty for a path that does not exist; the cleaned absolute path stands in
// then, so comparisons still work for such paths. Links are resolved only for paths that exist.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

QString failureNote(const QString& home) {
    return QDir(home).filePath("dat/autobackup-failed.txt");
}

} // namespace

// The name is fixed ("ravozad" plus the store's ending), so each manual backup to the same folder
// overwrites the previous one.
QString manualBackupFile(const StoreCopier& copier, const QString& folder) {
    return QDir(folder).filePath("ravozad" + copier.suffix());
}

Outcome<QString> checkBackupFolder(const StoreCopier& copier, const QString& home, const QString& folder) {
    using R = Outcome<QString>;
    const QString trimmed = folder.trimmed();
    // Surrounding spaces are ignored; a path that names a file rather than a folder is refused
    // like a missing one.
    if (trimmed.isEmpty() || !QFileInfo(trimmed).isDir()) return R(notice(tr("路径不存在，不能备份！")));
    // The data folder in any spelling (a link, a trailing slash, "..") is the same folder.
    const QString data = canonical(QDir(home).filePath("dat"));
    // Skipped when the copier has no live file; otherwise the folder holding the live file is
    // refused too.
    const bool besideLive =
        !copier.liveFile().isEmpty() && canonical(trimmed) == canonical(QFileInfo(copier.liveFile()).path());
    if (canonical(trimmed) == data || besideLive) return R(notice(tr("备份路径不对，不能备份！")));
    return manualBackupFile(copier, trimmed);
}

Outcome<Done> writeCheckedCopy(StoreCopier& copier, const QString& file, CopyCheck check) {
    const QString failed = tr("数据备份出错，请确定退出了所有应用程序！");
    // The temporary file sits beside the target so the final rename stays within one filesystem,
    // where it replaces the target in a single step.
    const QString partial = file + ".partial";
    // A partial file left by an earlier failed run is cleared first; if it cannot be removed,
    // nothing is written.
    if (QFileInfo::exists(partial) && !QFile::remove(partial))
        return notice(failed + "\n" + tr("无法删除临时文件：") + partial);
    const auto made = copier.makeCopy(partial);
    if (!made) {
        // On any failure the partial file is deleted and the existing target is left untouched.
        QFile::remove(partial);
        return notice(failed + "\n" + made.message());
    }
    const auto checked = copier.checkCopy(partial, check);
    if (!checked) {
        QFile::remove(partial);
        return notice(failed + "\n" + checked.message());
    }
    // The copy was made owner-only from its creation; the rename keeps that.
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(file).toStdString(),
                            ec);
    if (ec) {
        QFile::remove(partial);
        return notice(failed + "\n" + QString::fromStdString(ec.message()));
    }
    syncFolder(QFileInfo(file).path());
    return Done{};
}

// The order matters: a store that cannot be restored is refused whatever file was chosen.
Outcome<Done> checkRestoreSource(const StoreCopier& copier, const QString& chosen) {
    if (const auto possible = copier.canRestore(); !possible) return possible;
    const QString trimmed = chosen.trimmed();
    if (trimmed.isEmpty() || !QFileInfo(trimmed).isFile())
        return notice(tr("以前备份的路径或文件找不到,不能恢复！"));
    if (canonical(trimmed) == canonical(copier.liveFile()))
        return notice(tr("以前备份的路径或文件不对，不能备份！"));
    return Done{};
}

Outcome<Done> backUp(const Session& session, StoreCopier& copier, const QString& file) {
    if (auto refused = refusalWithoutGrant(session, "s_sjbf")) return *refused;
    return writeCheckedCopy(copier, file, CopyCheck::Full);
}

Outcome<QString> stageRestore(const Session& session, StoreCopier& copier, const QString& chosen) {
    using R = Outcome<QString>;
    if (auto refused = refusalWithoutGrant(session, "s_sjbf")) return R(*refused);
    // The window runs the same checks, but repeating them here means this function refuses a bad
    // source on its own.
    if (const auto source = checkRestoreSource(copier, chosen); !source) return R(source.refusal());
    // Returns the staged file's path, which installRestore takes later.
    return copier.stageRestore(chosen.trimmed());
}

Outcome<Done> installRestore(const Session& session, StoreCopier& copier, Database& db,
                             const QString& staged) {
    if (auto refused = refusalWithoutGrant(session, "s_sjbf")) return *refused;
    return copier.installRestore(db, staged);
}

QString automaticBackupName(const QDateTime& when, const QString& suffix) {
    // Example: any time in the ninth hour of a day gives ten digits (year to hour), then "ravOzad"
    // and the suffix, so two closes within one hour produce the same name.
    return when.toString("yyyyMMddHH") + "ravOzad" + suffix;
}

Outcome<AutomaticBackup> automaticBackup(StoreCopier& copier, const QString& folder, const QDateTime& now,
                                         int keep) {
    using R = Outcome<AutomaticBackup>;
    if (!makePrivateFolder(folder)) return R(notice(tr("无法创建自动备份目录：") + folder));
    // Only exactly ten digits, then "ravOzad" and the escaped suffix, match; a manual backup named
    // "ravozad" plus the suffix never matches, so it is never pruned.
    const QRegularExpression pattern("^\\d{10}ravOzad" + QRegularExpression::escape(copier.suffix()) + "$");
    AutomaticBackup out;
    out.file = QDir(folder).filePath(automaticBackupName(now, copier.suffix()));
    // Recorded before writing, since the write makes the file exist either way.
    out.replaced = QFileInfo::exists(out.file);
    // A later close in the same hour writes over that hour's copy, so the newest copy always holds
    // the state of the last close. The old copy stays until the new one is complete and checked.
    const auto written = writeCheckedCopy(copier, out.file, CopyCheck::Quick);
    // A failed copy returns before pruning, so every older copy survives.
    if (!written) return R(written.refusal());
    out.made = true;

    QStringList older;
    // The copy just written is left out of the list, so it is never a candidate for removal.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (pattern.match(name).hasMatch() && QDir(folder).filePath(name) != out.file) older << name;
    // The names carry the hour they were made, so they sort by age.
    std::sort(older.begin(), older.end(), std::greater<>());
    // `keep` counts the new copy: with 30, the 29 newest older copies stay and the rest go. A
    // `keep` of 0 or less acts as 1, removing every older copy. Files that fail to be removed are
    // simply not listed.
    for (int i = std::max(keep, 1) - 1; i < older.size(); ++i) {
        const QString path = QDir(folder).filePath(older[i]);
        if (QFile::remove(path)) out.removed << path;
    }
    return out;
}

Outcome<AutomaticBackup> runAutomaticBackup(const QString& home, const Settings& settings,
                                            const QDateTime& now) {
    using R = Outcome<AutomaticBackup>;
    // On a shared server one counter, marked in its settings, backs the store up as it closes.
    if (!settings.backsUpOnClose()) return AutomaticBackup{};
    const Clock clock;
    const auto copier = storeCopier(home, settings, clock);
    const R result = [&]() -> R {
        if (!copier) return R(copier.refusal());
        // An empty setting falls back to "backup" in the program's folder, the same default the
        // window uses.
        const QString folder = settings.strautopath.trimmed().isEmpty() ? QDir(home).filePath("backup")
                                                                        : settings.strautopath.trimmed();
        // A value that is zero, negative or not a number gives 30.
        const int keep = settings.autobackup_keep.toInt() > 0 ? settings.autobackup_keep.toInt() : 30;
        return automaticBackup(*copier.value(), folder, now, keep);
    }();
    // Success removes any old note. On failure the note is overwritten with the time on its first
    // line and the message after it; if it cannot be opened, the failure goes unrecorded.
    QFile note(failureNote(home));
    if (result) {
        note.remove();
    } else if (note.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        note.write((now.toString("yyyy-MM-dd HH:mm") + "\n" + result.message()).toUtf8());
    }
    return result;
}

// No note (or an unreadable one) gives nullopt. The note is deleted once read, so each failure is
// reported a single time.
std::optional<QString> takeAutomaticBackupFailure(const QString& home) {
    QFile note(failureNote(home));
    if (!note.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(note.readAll());
    note.close();
    note.remove();
    const int line = text.indexOf('\n');
    return tr("上次退出程序时（%1）自动备份失败：").arg(text.left(line)) + "\n" + text.mid(line + 1);
}
