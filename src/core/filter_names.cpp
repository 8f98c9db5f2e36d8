/*
 * Reads one name column from a settings table into a list, passing a failed read on as the same
 * refusal.
 */
#include "core/filter_names.h"

#include "core/operation.h"

namespace {

// Each row's value of `column` becomes text in query order: schemes and categories by iid, levels
// and employees by name.
Outcome<QStringList> names(Database& db, const QString& sql, const QString& column) {
    const auto rows = readList(db, sql);
    if (!rows) return rows.refusal();
    QStringList out;
    for (const Row& r : rows.value())
        out << r.value(column).toString();
    return out;
}

} // namespace

Outcome<QStringList> filterSchemeNames(Database& db) {
    return names(db, "select yhmc from fy_yhfsszb order by iid", "yhmc");
}

Outcome<QStringList> filterCategoryNames(Database& db) {
    return names(db, "select lbmc from fy_splbszb order by iid", "lbmc");
}

Outcome<QStringList> filterLevelNames(Database& db) {
    return names(db, "select jbmc from fy_zzszb order by jbmc", "jbmc");
}

Outcome<QStringList> filterEmployeeNames(Database& db) {
    return names(db, "select ygxm from fy_ygb order by ygxm", "ygxm");
}
