/*
 * Builds the SQL that creates the per-day summary tables and the triggers that keep them, for
 * SQLite or for PostgreSQL through plpgsql, all from one list of summary descriptions. When a
 * record is inserted, an upsert adds its amounts to its key's row. When one is deleted, its
 * amounts are subtracted and a row whose count falls to zero is dropped. An update does both.
 * rebuild refills the tables from a grouped select over the records, and differences compares that
 * same select with the kept rows key by key. Keys are coalesced the same way in triggers, rebuild
 * and comparison, so a null text or number lands in the same row everywhere.
 */
#include "core/daily_summaries.h"

#include "platform/database.h"

#include <QHash>
#include <cmath>

namespace {

// A key column and how a null in it is stored: a Date stays as it is, a Text counts as '' and a
// Real counts as 0.
struct Key {
    enum Kind { Date, Text, Real };
    const char* name;
    Kind kind;
};

// One summary: its table, the records it sums, the keys of a row (the unique index, in the order
// the readers group by), the columns summed, the column counting the records and whether it keeps
// the latest record (by iid) of its key.
struct Summary {
    const char* table;
    const char* source;
    QList<Key> keys;
    QStringList sums;
    const char* count;
    bool lastIid;
};

// Built once on the first call; install, rebuild and differences all loop over this list, so an
// entry added here gets its table, triggers and checks.
const QList<Summary>& summaries() {
    static const QList<Summary> all{
        {"sum_card_day",
         "fy_xhmxb",
         {{"fykh", Key::Text}, {"drq", Key::Date}, {"fydj", Key::Text}},
         {"hjje", "xhcs", "sl"},
         "lines",
         true},
        {"sum_goods_day",
         "fy_xhmxb",
         {{"drq", Key::Date},
          {"spbh", Key::Text},
          {"spmc", Key::Text},
          {"dj", Key::Real},
          {"sslb", Key::Text},
          {"pyzjh", Key::Text}},
         {"sl", "hjje", "cbje"},
         "lines",
         false},
        {"sum_takings_day",
         "fy_sffsb",
         {{"drq", Key::Date}, {"czy", Key::Text}, {"sffs", Key::Text}, {"bz", Key::Text}},
         {"sfje", "xsje", "czkxhje", "xykxhje", "djjxhje"},
         "payments",
         false},
    };
    return all;
}

// A key of record `r` ("new", "old" or empty for the table itself): a record without a text or a
// number counts under '' or 0, so that it meets the others of its day.
QString keyOf(const Key& k, const QString& r) {
    // For example, the Text key "fykh" of "new" gives "coalesce(new.fykh, '')", while the date key
    // "drq" stays "new.drq".
    const QString column = r.isEmpty() ? QString(k.name) : r + "." + k.name;
    switch (k.kind) {
    case Key::Text:
        return "coalesce(" + column + ", '')";
    case Key::Real:
        return "coalesce(" + column + ", 0)";
    case Key::Date:
        break;
    }
    return column;
}

// A null amount adds or subtracts 0 instead of making the whole total null.
QString sumOf(const QString& column, const QString& r) {
    return "coalesce(" + (r.isEmpty() ? column : r + "." + column) + ", 0)";
}

QStringList keyNames(const Summary& s) {
    QStringList out;
    for (const Key& k : s.keys)
        out << k.name;
    return out;
}

// The summary row of record `r`.
QString rowOf(const Summary& s, const QString& r) {
    // For example, sum_takings_day with "old" gives "sum_takings_day.drq = old.drq and
    // sum_takings_day.czy = coalesce(old.czy, '') and …".
    QStringList match;
    for (const Key& k : s.keys)
        match << QString("%1.%2 = %3").arg(s.table, k.name, keyOf(k, r));
    return match.join(" and ");
}

// An upsert that inserts a row with the record's amounts, count 1 and its iid. If a row already
// exists for the key (a conflict on the unique index created in install), it adds the values that
// would have been inserted (excluded) to that row instead. The conflict columns must equal that
// index.
QString addStatement(const Summary& s, const Dialect& d, const QString& r) {
    QStringList columns = keyNames(s) + s.sums;
    QStringList values;
    for (const Key& k : s.keys)
        values << keyOf(k, r);
    QStringList update;
    for (const QString& c : s.sums) {
        values << sumOf(c, r);
        update << QString("%1 = %2.%1 + excluded.%1").arg(c, s.table);
    }
    columns << s.count;
    values << "1";
    update << QString("%1 = %2.%1 + 1").arg(s.count, s.table);
    if (s.lastIid) {
        columns << "last_iid";
        values << r + ".iid";
        // last_iid keeps the larger of the kept and the new iid; SQLite's two-argument max does
        // the job of PostgreSQL's greatest.
        update << QString("last_iid = %1(%2.last_iid, excluded.last_iid)")
                      .arg(d.kind() == Dialect::Sqlite ? "max" : "greatest", s.table);
    }
    return QString("insert into %1(%2) values(%3) on conflict(%4) do update set %5")
        .arg(s.table, columns.join(", "), values.join(", "), keyNames(s).join(", "), update.join(", "));
}

// Returns two statements. The first takes the record's amounts and 1 from its row's count; the
// second deletes that row once the count is 0 or less, so a key with no records left keeps no row.
QStringList subtractStatements(const Summary& s, const Dialect& d, const QString& r) {
    QStringList update;
    for (const QString& c : s.sums)
        update << QString("%1 = %1 - %2").arg(c, sumOf(c, r));
    update << QString("%1 = %1 - 1").arg(s.count);
    if (s.lastIid) {
        // The latest record left of the key, read along the records' own index.
        const QString same = d.kind() == Dialect::Sqlite ? " is " : " is not distinct from ";
        QStringList match;
        for (const Key& k : s.keys)
            match << QString("x.%1%2%3.%1").arg(k.name, same, r);
        update << QString("last_iid = (select max(x.iid) from %1 x where %2)")
                      .arg(s.source, match.join(" and "));
    }
    return {QString("update %1 set %2 where %3").arg(s.table, update.join(", "), rowOf(s, r)),
            QString("delete from %1 where %2 and %3 <= 0").arg(s.table, rowOf(s, r), s.count)};
}

// The columns whose change moves a record's amounts or its key.
QString watchedColumns(const Summary& s) {
    // An update that touches only other columns fires no trigger, since it moves neither a key nor
    // an amount.
    return (keyNames(s) + s.sums).join(", ");
}

// On SQLite, three triggers are dropped and recreated so that a rerun installs the current
// statements. On PostgreSQL, one row trigger calls a function that branches on TG_OP. In both, an
// update first subtracts the old record and then adds the new one.
void installTriggers(Database& db, const Summary& s) {
    const Dialect& d = db.dialect();
    const QString add = addStatement(s, d, "new");
    const QStringList subtract = subtractStatements(s, d, "old");
    if (d.kind() == Dialect::Sqlite) {
        const QString name = QString("tr_%1_").arg(s.table);
        for (const char* event : {"insert", "delete", "update"})
            db.exec(QString("DROP TRIGGER IF EXISTS %1%2").arg(name, event));
        db.exec(QString("CREATE TRIGGER %1insert AFTER INSERT ON %2 BEGIN %3; END").arg(name, s.source, add));
        db.exec(QString("CREATE TRIGGER %1delete AFTER DELETE ON %2 BEGIN %3; END")
                    .arg(name, s.source, subtract.join("; ")));
        db.exec(QString("CREATE TRIGGER %1update AFTER UPDATE OF %2 ON %3 BEGIN %4; %5; END")
                    .arg(name, watchedColumns(s), s.source, subtract.join("; "), add));
        return;
    }
    const QString function = QString("keep_%1").arg(s.table);
    // An AFTER row trigger's return value is ignored, so NULL suffices; CREATE OR REPLACE rewrites
    // the function on every install.
    db.exec(QString("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                    "IF TG_OP = 'DELETE' OR TG_OP = 'UPDATE' THEN %2; END IF; "
                    "IF TG_OP = 'INSERT' OR TG_OP = 'UPDATE' THEN %3; END IF; "
                    "RETURN NULL; END $body$")
                .arg(function, subtract.join("; "), add));
    db.exec(QString("DROP TRIGGER IF EXISTS tr_%1 ON %2").arg(s.table, s.source));
    db.exec(QString("CREATE TRIGGER tr_%1 AFTER INSERT OR DELETE OR UPDATE OF %2 ON %3 FOR EACH ROW "
                    "EXECUTE PROCEDURE %4()")
                .arg(s.table, watchedColumns(s), s.source, function));
}

// Text and real keys are stored coalesced, so they can be NOT NULL; a date key is stored raw and
// may be null.
QString columnType(const Key& k, const Dialect& d) {
    switch (k.kind) {
    case Key::Date:
        return d.dateType();
    case Key::Text:
        return d.textType(0) + " NOT NULL";
    case Key::Real:
        return d.realType() + " NOT NULL";
    }
    return {};
}

// The summary computed from the records, keyed by the key values joined with '|'.
struct Figures {
    // The two Figures of a key are compared position by position, so both reads must append in
    // this order.
    QList<double> values; // the sums, then the count, then the latest iid
};

// For example "2024-03-05|SP1|…"; both reads build it from the same key columns in the same order,
// so equal keys meet in the hash.
QString keyText(const Row& row, const Summary& s) {
    QStringList parts;
    for (const Key& k : s.keys)
        parts << row.value(k.name).toString();
    return parts.join('|');
}

// A later row with the same key text replaces an earlier one in the hash.
QHash<QString, Figures> read(Database& db, const Summary& s, const QString& sql) {
    QHash<QString, Figures> out;
    for (const Row& row : db.rows(sql)) {
        Figures f;
        for (const QString& c : s.sums)
            f.values << row.value(c).toDouble();
        f.values << row.value(s.count).toDouble();
        if (s.lastIid) f.values << row.value("last_iid").toDouble();
        out.insert(keyText(row, s), f);
    }
    return out;
}

// Groups by the same coalesced key expressions the triggers use, selecting the keys, each
// sum(coalesce(c, 0)), count(*) and max(iid), so rebuilt rows match trigger-kept rows.
QString fromRecords(const Summary& s) {
    QStringList select;
    QStringList group;
    for (const Key& k : s.keys) {
        select << keyOf(k, {}) + " as " + k.name;
        group << keyOf(k, {});
    }
    for (const QString& c : s.sums)
        select << "sum(" + sumOf(c, {}) + ") as " + c;
    select << QString("count(*) as %1").arg(s.count);
    if (s.lastIid) select << "max(iid) as last_iid";
    return QString("select %1 from %2 group by %3").arg(select.join(", "), s.source, group.join(", "));
}

// Each figure with two decimals, separated by spaces, in the values order.
QString text(const Figures& f) {
    QStringList parts;
    for (double v : f.values)
        parts << QString::number(v, 'f', 2);
    return parts.join(' ');
}

} // namespace

namespace daily {

// Each table gets its keys, then its sums defaulting to 0, then the count, then a nullable
// last_iid. The unique index is the conflict target of the triggers' upsert, so it must exist
// before any record is written.
void install(Database& db) {
    const Dialect& d = db.dialect();
    for (const Summary& s : summaries()) {
        QStringList columns;
        for (const Key& k : s.keys)
            columns << QString(k.name) + " " + columnType(k, d);
        for (const QString& c : s.sums)
            columns << c + " " + d.realType() + " DEFAULT 0 NOT NULL";
        columns << QString("%1 %2 DEFAULT 0 NOT NULL").arg(s.count, d.integerType());
        if (s.lastIid) columns << "last_iid " + d.integerType();
        db.exec(QString("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(s.table, columns.join(", ")));
        db.exec(QString("CREATE UNIQUE INDEX IF NOT EXISTS ux_%1 ON %1 (%2)")
                    .arg(s.table, keyNames(s).join(", ")));
        installTriggers(db, s);
    }
    // The ranking reads a period's totals of every card from this index alone.
    db.exec("CREATE INDEX IF NOT EXISTS ix_sum_card_day_drq ON sum_card_day "
            "(drq, fykh, fydj, hjje, xhcs, sl, last_iid)");
}

void rebuild(Database& db) {
    for (const Summary& s : summaries()) {
        QStringList columns = keyNames(s) + s.sums;
        columns << s.count;
        if (s.lastIid) columns << "last_iid";
        // Emptying the table first drops keys that have no records left; the insert lists its
        // columns in the order fromRecords selects them.
        db.exec(QString("delete from %1").arg(s.table));
        db.exec(QString("insert into %1(%2) %3").arg(s.table, columns.join(", "), fromRecords(s)));
    }
}

QStringList differences(Database& db) {
    QStringList out;
    for (const Summary& s : summaries()) {
        const QHash<QString, Figures> kept = read(db, s, QString("select * from %1").arg(s.table));
        const QHash<QString, Figures> records = read(db, s, fromRecords(s));
        // A key found on one side only gets an empty Figures on the other, so the sizes differ and
        // it is reported; sorting keeps the report stable.
        QStringList keys = kept.keys() + records.keys();
        keys.removeDuplicates();
        keys.sort();
        for (const QString& key : keys) {
            const Figures a = kept.value(key);
            const Figures b = records.value(key);
            bool same = a.values.size() == b.values.size();
            for (int i = 0; same && i < a.values.size(); ++i)
                same = std::abs(a.values[i] - b.values[i]) < 0.005;
            if (!same) out << QString("%1 %2: kept %3, records %4").arg(s.table, key, text(a), text(b));
        }
    }
    return out;
}

} // namespace daily
