#include "core/schema.h"

#include "core/daily_summaries.h"
#include "core/menu_catalogue.h"

#include "platform/database.h"
#include "platform/pinyin.h"

namespace {

ColumnDef K(const char* n) {
    return {n, ColumnDef::Key, 0};
}
ColumnDef T(const char* n, int w = 0) {
    return {n, ColumnDef::Text, w};
}
ColumnDef R(const char* n) {
    return {n, ColumnDef::Real, 0};
}
ColumnDef I(const char* n) {
    return {n, ColumnDef::Integer, 0};
}
ColumnDef N(const char* n) {
    return {n, ColumnDef::Decimal, 0};
}
ColumnDef D(const char* n) {
    return {n, ColumnDef::Date, 0};
}
ColumnDef DT(const char* n) {
    return {n, ColumnDef::DateTime, 0};
}

QList<ColumnDef> countItemColumns() {
    return {K("iid"),   T("jylsh", 50), T("fykh", 50), T("fyxm", 100), T("fwmc", 100),
            T("pyzjh"), T("sslb", 50),  R("kycs"),     R("bcjf"),      D("jfrq")};
}

QList<ColumnDef> consumptionLineColumns() {
    return {K("iid"),     T("pzhm", 50), T("fykh", 50), T("fyxm", 100), T("fydj", 50),  T("yhfs", 100),
            T("cphm"),    T("ppxh"),     T("sslb", 50), T("spbh", 100), T("spmc", 100), T("pyzjh"),
            R("dj"),      R("zzl"),      R("zhdj"),     R("sl"),        R("hjje"),      R("xhcs"),
            R("cbje"),    T("ygxm", 50), T("ygtcfs"),   R("ygtcbl"),    R("ygtcje"),    T("fkfs", 50),
            T("czy", 50), D("drq"),      DT("sj"),      D("tsrq"),      T("sftsjl", 4), T("sfcl", 4)};
}

QList<ColumnDef> exchangeLineColumns() {
    return {K("iid"),  T("fykh", 50), T("fyxm", 100), T("spbh", 100), T("spmc", 100), R("dhsl"),
            R("dhjf"), R("xjf"),      D("drq"),       DT("sj"),       T("czy", 50)};
}

QList<TableDef> buildTables() {
    QList<TableDef> t;
    t << TableDef{"fy_khkhb",
                  {K("iid"),       T("fykh", 50),  T("fyxm", 100),   T("pyzjh"),   T("fymm"),  T("fydj", 50),
                   R("fyzk"),      T("yhfs", 100), T("yhfssm", 100), R("ckje"),    R("kxhje"), R("fyjf"),
                   R("fyzjf"),     R("ljxhje"),    R("bcyjedh"),     R("ycs"),     D("yxrq"),  T("sfky", 4),
                   T("Sfzzsj", 4), T("bzsm"),      T("cphm"),        T("csrq", 5), T("dwzy"),  T("lxdh"),
                   T("email"),     T("ppxh"),      T("lxdz"),        T("qtxx"),    T("xslc"),  T("clys"),
                   D("drq"),       DT("sj")}};
    t << TableDef{"fy_gsb", {T("fykh", 50), T("fyxm", 100), T("gsbz", 4), D("gsrq")}};
    t << TableDef{"fy_hkb",
                  {T("fykh", 50), T("xfykh", 50), T("fyxm", 100), R("yckje"), R("ykxhje"), R("yljxhje"),
                   R("yfyjf"), D("hkrq")}};
    t << TableDef{"fy_tkb", {T("fykh", 50), T("fyxm", 100), R("tkje"), D("tkrq"), T("czy", 50)}};
    t << TableDef{"fy_csxhxmb", countItemColumns(), true};
    t << TableDef{"fy_csxhxmb_bak", countItemColumns()};
    t << TableDef{"fy_fydqtsxmb",
                  {K("iid"), T("fykh", 50), T("fyxm", 100), T("pyzjh"), T("sjmc", 100), D("dqrq"), T("bzsm"),
                   T("sfcl", 4)}};
    t << TableDef{"fy_tsb", {K("iid"), T("sjmc", 100)}};
    t << TableDef{"fy_czb", {K("iid"),       T("jylsh", 50),   T("fykh", 50),  T("fyxm", 100), T("pyzjh", 40),
                             T("yhfs", 100), T("yhfssm", 100), T("fydj", 50),  D("jfrq"),      R("ckje"),
                             R("kxhje"),     T("czy", 50),     T("bzsm", 200), DT("jfsj"),     T("ckbz", 50),
                             T("fkfs", 50),  R("yye"),         R("xye"),       T("cphm"),      T("ppxh")}};
    t << TableDef{"fy_sffsb",
                  {K("iid"), T("jylsh", 50), T("fykh", 50), T("fyxm", 100), T("sffs", 50), R("sfje"),
                   R("xsje"), R("czkxhje"), R("xykxhje"), R("djjxhje"), T("czy", 50), D("drq"), DT("sj"),
                   T("bz", 50)}};
    t << TableDef{"fy_xhhzb",
                  {K("iid"),  T("pzhm", 50), T("fykh", 50), T("fyxm", 100), T("fydj", 50), T("yhfs", 100),
                   T("cphm"), T("ppxh"),     R("ysje"),     R("ssje"),      T("fkfs", 50), R("xsje"),
                   R("ckje"), R("xykje"),    R("djjfkje"),  R("sdjf"),      R("xhcs"),     R("yye"),
                   R("xye"),  D("drq"),      DT("sj"),      T("bzsm"),      T("czy", 50)}};
    t << TableDef{"fy_xhmxlsb", consumptionLineColumns(), true};
    t << TableDef{"fy_xhmxb", consumptionLineColumns()};
    t << TableDef{"fy_zdzjeb",
                  {T("fykh", 50), T("fyxm", 100), T("fydj", 50), T("yhfs", 100), R("ljxhje"), R("zhje"),
                   R("yxje"), D("drq")}};
    t << TableDef{"fy_phb",
                  {T("fykh", 50), T("fyxm", 100), T("cphm"), T("yhfs", 100), T("fydj", 50), R("zsl"),
                   R("zxhcs"), R("zhjje")}};
    t << TableDef{"fy_dhspszb", {K("iid"), T("spbh", 100), T("spmc", 100), T("pyzjh"), R("dhjf"), R("kcsl")}};
    t << TableDef{"fy_jfdhlsb", exchangeLineColumns(), true};
    t << TableDef{"fy_jfdhb", exchangeLineColumns()};
    t << TableDef{"fy_splbszb", {K("iid"), T("lbmc", 50)}};
    t << TableDef{"fy_spmcszb",
                  {K("iid"), T("sslb", 50), T("spmc", 100), T("pyzjh"), T("spdw", 6), R("xsdj"), R("jhdj"),
                   R("spsl"), R("zzdz"), T("tcfs", 60), R("tcl"), R("tcje"), T("sfcyjf", 4), T("sfcykc", 10),
                   T("bzsm", 200), T("spbh", 100)}};
    t << TableDef{"fy_jhb",
                  {T("spbh", 100), T("spmc", 100), T("sslb", 50), T("pyzjh"), T("dw", 6), R("jhdj"),
                   R("xsdj"), R("jhsl"), R("jhje"), D("jhrq"), T("czy", 50), T("bz", 200)}};
    t << TableDef{"fy_spxhhtsb", {K("iid"), T("spmc", 100), R("tsjg")}};
    t << TableDef{"fy_tcb", {T("tcmc", 100), T("fwxm", 100), R("kycs"), R("jfje")}};
    t << TableDef{"fy_zzszb", {K("iid"), T("jbmc", 50), R("fwzk"), R("cpzk"), R("jfstart"), R("jfend")}};
    t << TableDef{
        "fy_yhfsszb",
        {K("iid"), T("yhmc", 100), T("yhzl", 50), R("ckyhl"), R("ljxhje"), R("zhje"), T("yhsm", 100)}};
    t << TableDef{"fy_ygb", {K("iid"), T("ygxm", 50), T("pyzjh"), T("lxdh"), T("lxdz"), T("bzsm")}};
    // pd holds an Argon2id hash, so it has no width of its own.
    t << TableDef{"userk",
                  {T("dm", 7), T("loginuser", 10), T("pd"), T("grant1", 50), T("userid", 3), N("yfjejx")}};
    t << TableDef{"fcd", {T("ownerename", 20), T("ownercname", 50)}};
    t << TableDef{"scd", {T("ownerename", 20), T("funcename", 50), T("funccname", 50)}};
    t << TableDef{"yhqxb", {T("loginuser", 10), T("funcename", 50), T("funccname", 50)}};
    t << TableDef{"yhczrz",
                  {{"yhid", ColumnDef::Key, 0}, T("yhmc", 50), T("sbsj", 50), T("xbsj", 50), D("drq")}};
    t << TableDef{"x_yyb",
                  {K("iid"), T("djh", 50), T("khkh", 50), T("khmc", 100), T("tell"), T("addr"), DT("yysj"),
                   D("drq"), T("jsbh", 50), T("jsxm", 50), T("czy", 50), T("sfjs", 4)}};
    t << TableDef{"fy_qtcsb",
                  {I("dleft"), I("dyfs"), T("strgsmc"), T("strgsdz"), T("strgsdh"), T("strqtxx"), R("dyetx"),
                   R("dxhjezjf"), T("strkz", 4)}};
    return t;
}

struct IndexDef {
    const char* name;
    const char* table;
    const char* columns;
    bool unique;
};

// Uniqueness the business relies on, and the columns that look-ups and date filters use.
const IndexDef kIndexes[] = {
    {"ux_khkhb_fykh", "fy_khkhb", "fykh", true},
    {"ix_khkhb_pyzjh", "fy_khkhb", "pyzjh", false},
    {"ix_khkhb_cphm", "fy_khkhb", "cphm", false},
    {"ix_khkhb_csrq", "fy_khkhb", "csrq", false},
    {"ix_khkhb_drq", "fy_khkhb", "drq", false},
    {"ux_gsb_fykh", "fy_gsb", "fykh", true},
    {"ux_czb_jylsh", "fy_czb", "jylsh", true},
    {"ix_czb_fykh", "fy_czb", "fykh", false},
    {"ix_czb_jfrq", "fy_czb", "jfrq", false},
    {"ix_sffsb_jylsh", "fy_sffsb", "jylsh", false},
    {"ix_sffsb_drq", "fy_sffsb", "drq", false},
    {"ux_xhhzb_pzhm", "fy_xhhzb", "pzhm", true},
    {"ix_xhhzb_fykh", "fy_xhhzb", "fykh", false},
    {"ix_xhhzb_drq", "fy_xhhzb", "drq", false},
    {"ix_xhmxb_pzhm", "fy_xhmxb", "pzhm", false},
    {"ix_xhmxb_drq", "fy_xhmxb", "drq", false},
    {"ix_xhmxb_tsrq", "fy_xhmxb", "tsrq", false},
    {"ix_csxhxmb_bak_fykh", "fy_csxhxmb_bak", "fykh, fwmc", false},
    {"ix_fydqtsxmb_dqrq", "fy_fydqtsxmb", "dqrq", false},
    {"ix_jfdhb_drq", "fy_jfdhb", "drq", false},
    {"ix_spmcszb_spmc", "fy_spmcszb", "spmc", false},
    {"ix_spmcszb_pyzjh", "fy_spmcszb", "pyzjh", false},
    {"ix_spmcszb_spbh", "fy_spmcszb", "spbh", false},
    {"ix_jhb_jhrq", "fy_jhb", "jhrq", false},
    {"ix_zzszb_jbmc", "fy_zzszb", "jbmc", false},
    {"ix_yhfsszb_yhmc", "fy_yhfsszb", "yhmc", false},
    {"ix_ygb_ygxm", "fy_ygb", "ygxm", false},
    {"ux_userk_dm", "userk", "dm", true},
    {"ux_userk_userid", "userk", "userid", true},
    {"ix_yhqxb_loginuser", "yhqxb", "loginuser", false},
    {"ix_yhczrz_drq", "yhczrz", "drq", false},
    {"ux_yyb_djh", "x_yyb", "djh", true},
    {"ix_yyb_drq", "x_yyb", "drq", false},
    {"ix_tkb_tkrq", "fy_tkb", "tkrq", false},
    {"ix_zdzjeb_drq", "fy_zdzjeb", "drq", false},
};

QString columnType(const ColumnDef& c, const Dialect& d) {
    switch (c.kind) {
    case ColumnDef::Key:
        return d.autoIncrementKey();
    case ColumnDef::Text:
        return d.textType(c.width);
    case ColumnDef::Real:
        // Money, quantities and points start at 0 so that additions never meet a null.
        return d.realType() + " DEFAULT 0";
    case ColumnDef::Integer:
        return d.integerType();
    case ColumnDef::Decimal:
        return "NUMERIC(19,4)";
    case ColumnDef::Date:
        return d.dateType();
    case ColumnDef::DateTime:
        return d.dateTimeType();
    }
    return {};
}

} // namespace

QStringList TableDef::columnNames() const {
    QStringList out;
    for (const auto& c : columns)
        out << c.name;
    return out;
}

namespace schema {

const QList<TableDef>& tables() {
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef* table(const QString& name) {
    for (const auto& t : tables())
        if (t.name == name) return &t;
    return nullptr;
}

int columnWidth(const QString& tableName, const QString& column) {
    if (const TableDef* t = table(tableName))
        for (const auto& c : t->columns)
            if (c.name == column) return c.kind == ColumnDef::Text ? c.width : 0;
    return 0;
}

QString createStatement(const TableDef& table, const Dialect& dialect) {
    QStringList cols;
    for (const auto& c : table.columns)
        cols << c.name + " " + columnType(c, dialect);
    const QString head = table.scratch ? dialect.createTemporaryTable() : QStringLiteral("CREATE TABLE");
    return QString("%1 IF NOT EXISTS %2 (%3)").arg(head, table.name, cols.join(", "));
}

int version(Database& db) {
    // Only reads: a start while another program writes must not wait for the write lock. A failed
    // read throws rather than passing for a new, empty database.
    const QString exists =
        db.dialect().kind() == Dialect::Sqlite
            ? "select count(*) from sqlite_master where type='table' and name='schema_version'"
            : "select count(*) from information_schema.tables where table_name='schema_version' and "
              "table_schema=current_schema()";
    if (db.scalar(exists).toInt() == 0) return 0;
    const QVariant v = db.scalar("select max(version) from schema_version");
    return v.isNull() ? 0 : v.toInt();
}

namespace {

void createBase(Database& db) {
    for (const auto& t : tables()) {
        if (!t.scratch) db.exec(createStatement(t, db.dialect()));
    }
    for (const auto& ix : kIndexes) {
        db.exec(QString("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                    .arg(ix.unique ? "UNIQUE " : "", ix.name, ix.table, ix.columns));
    }
}

// The columns looked up by the beginning of what the operator types, whatever its case: a member
// by card number, name, initials, phone or plate; goods by name, initials or code.
const char* const kMemberLookupColumns[] = {"fykh", "pyzjh", "lxdh", "cphm", "fyxm"};
const char* const kGoodsFieldColumns[] = {"spmc", "pyzjh", "spbh"};

// The case-insensitive prefix index of a column: "like" matches letters of either case, so only an
// index that folds case serves it.
QString foldedIndexName(const QString& table, const QString& column) {
    return QStringLiteral("ix_%1_%2_ci").arg(table.startsWith("fy_") ? table.mid(3) : table, column);
}

void foldedIndex(Database& db, const QString& table, const QString& column) {
    db.exec(QString("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                .arg(foldedIndexName(table, column), table, db.dialect().foldedKey(column)));
}

// Prefix indexes for the member look-ups, and the counter's reads of a member's open appointments
// and exchanges.
void memberLookupIndexes(Database& db) {
    db.exec("CREATE INDEX IF NOT EXISTS ix_yyb_khkh_sfjs ON x_yyb (khkh, sfjs)");
    db.exec("CREATE INDEX IF NOT EXISTS ix_jfdhb_fykh ON fy_jfdhb (fykh)");
    for (const char* column : kMemberLookupColumns)
        foldedIndex(db, "fy_khkhb", column);
    for (const char* column : kGoodsFieldColumns)
        foldedIndex(db, "fy_spmcszb", column);
}

// People's initials read a leading polyphonic surname as a surname (曾丽 "zl", not "cl"); the
// stored ones were written with each character's common reading, so the counter would not find
// 曾丽 by "zl". Members' initials are always derived from the name and are recomputed; an
// employee's may have been typed, so only those that are empty or still what the name gave are.
void personInitials(Database& db) {
    for (const Row& r : db.rows("select iid,fyxm,pyzjh from fy_khkhb")) {
        const QString now = personNameInitials(r.value("fyxm").toString());
        if (now != r.value("pyzjh").toString())
            db.exec("update fy_khkhb set pyzjh= :pyzjh where iid= :iid",
                    {{":pyzjh", now}, {":iid", r.value("iid")}});
    }
    for (const Row& r : db.rows("select iid,ygxm,pyzjh from fy_ygb")) {
        const QString name = r.value("ygxm").toString();
        const QString stored = r.value("pyzjh").toString();
        const QString now = personNameInitials(name);
        if (now != stored && (stored.trimmed().isEmpty() || stored == pinyinInitials(name)))
            db.exec("update fy_ygb set pyzjh= :pyzjh where iid= :iid",
                    {{":pyzjh", now}, {":iid", r.value("iid")}});
    }
}

// The statistics windows' filters: payments and deposits by the moment they were taken, a card's or
// an employee's consumption lines over a period, and the goods field, which matches the name, the
// pinyin initials or the code whatever their case.
void statisticsIndexes(Database& db) {
    const char* const plain[][3] = {
        {"ix_sffsb_sj", "fy_sffsb", "sj"},
        {"ix_czb_jfsj", "fy_czb", "jfsj"},
        {"ix_xhmxb_fykh_drq", "fy_xhmxb", "fykh, drq"},
        {"ix_xhmxb_ygxm_drq", "fy_xhmxb", "ygxm, drq"},
        {"ix_xhhzb_fykh_drq", "fy_xhhzb", "fykh, drq"},
        {"ix_zdzjeb_fykh", "fy_zdzjeb", "fykh"},
        // The members' ranking reads every line of a period: an index holding what it sums
        // spares a look-up of each line (a year of the generated shop: 3 s instead of 14 s).
        {"ix_xhmxb_drq_ranking", "fy_xhmxb", "drq, fykh, sl, xhcs, hjje"},
    };
    for (const auto& ix : plain)
        db.exec(QString("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(ix[0], ix[1], ix[2]));
    for (const char* column : kGoodsFieldColumns)
        foldedIndex(db, "fy_xhmxb", column);
}

// One event of a name per member: the event dialog saves by name, so a second row of the same
// name would never be changed again. Duplicates left by earlier versions keep their latest row;
// events written before they carried the acknowledged flag start unacknowledged.
void eventNameUniqueIndex(Database& db) {
    db.exec("delete from fy_fydqtsxmb where iid not in "
            "(select max(iid) from fy_fydqtsxmb group by fykh, sjmc)");
    db.exec("update fy_fydqtsxmb set sfcl= :sfcl where sfcl is null or sfcl= ''",
            {{":sfcl", QStringLiteral("否")}});
    db.exec("CREATE UNIQUE INDEX IF NOT EXISTS ux_fydqtsxmb_fykh_sjmc ON fy_fydqtsxmb (fykh, sjmc)");
}

// Functions added to a menu after a shop was created ("导入会员") get their row in the function list,
// so they can be granted, and the super user gets them as he got every function. A new store has
// no menus yet: its seed writes them all.
void newMenuFunctions(Database& db) {
    for (const auto& menu : menuCatalogue()) {
        if (!menu.governed ||
            !db.exists("select ownerename from fcd where ownerename= :o", {{":o", menu.name}}))
            continue;
        for (const auto& entry : menu.entries) {
            if (entry.name.isEmpty() ||
                db.exists("select funcename from scd where funcename= :e", {{":e", entry.name}}))
                continue;
            const Params row{{":o", menu.name}, {":e", entry.name}, {":c", entry.caption}};
            db.exec("insert into scd(ownerename,funcename,funccname) values(:o,:e,:c)", row);
            db.exec("insert into yhqxb(loginuser,funcename,funccname) values('admin',:e,:c)",
                    {{":e", entry.name}, {":c", entry.caption}});
        }
    }
}

// The shift figures and the takings chart sum every payment of the period by mode and kind: an
// index holding every column they read answers a month from the index alone, instead of fetching
// each payment row from wherever it lies in the table (the month of the generated shop: 30 ms
// instead of 1.5 s). It starts with sj, so it serves whatever the plain index on sj served.
// The deposit lists filter deposits and their payments by the beginning of the card number.
void statisticsCoveringIndexes(Database& db) {
    db.exec("CREATE INDEX IF NOT EXISTS ix_sffsb_sj_takings ON fy_sffsb "
            "(sj, czy, drq, sffs, bz, sfje, xsje, czkxhje, xykxhje, djjxhje)");
    db.exec("DROP INDEX IF EXISTS ix_sffsb_sj");
    foldedIndex(db, "fy_czb", "fykh");
    foldedIndex(db, "fy_sffsb", "fykh");
}

// Every list of a statistics window is read in its order along an index, a page at a time, so its
// first page never waits for the whole period to be sorted: the deposits by kind, and the payments
// of deposits by card number (the kind first, as the list always names it). The reminders learn
// at every log-in whether a balance has run low from the lowest balance.
void listOrderIndexes(Database& db) {
    db.exec("CREATE INDEX IF NOT EXISTS ix_khkhb_kxhje ON fy_khkhb (kxhje)");
    db.exec("CREATE INDEX IF NOT EXISTS ix_czb_ckbz ON fy_czb (ckbz)");
    db.exec("CREATE INDEX IF NOT EXISTS ix_sffsb_bz_fykh ON fy_sffsb (bz, fykh)");
}

// The totals per day that the records' triggers keep (daily_summaries.h), built once from the
// records already there.
void dailySummaries(Database& db) {
    daily::install(db);
    daily::rebuild(db);
}

// The checkouts of a period are counted, totalled and charted by day and payment mode from one
// index holding what those read, instead of fetching every checkout of the period from wherever it
// lies in the table (a month of the generated shop: 79,212 fetches).
void checkoutTotalsIndex(Database& db) {
    db.exec("CREATE INDEX IF NOT EXISTS ix_xhhzb_drq_totals ON fy_xhhzb (drq, fydj, fykh, ppxh, fkfs, xhcs, "
            "ssje)");
}

// "账户核对" joined 系统维护 after shops were created: its function row and the super user's grant.
void accountsCheckFunction(Database& db) {
    newMenuFunctions(db);
}

// PostgreSQL reads a prefix look-up as "lower(column) like lower(:p)" (Dialect::translate): the
// prefix indexes made on the column itself before do not serve it and are made again on the
// lowered column. SQLite's stay as they are.
void loweredPrefixIndexes(Database& db) {
    if (db.dialect().kind() == Dialect::Sqlite) return;
    const auto remake = [&db](const char* table, const auto& columns) {
        for (const char* column : columns) {
            db.exec("DROP INDEX IF EXISTS " + foldedIndexName(table, column));
            foldedIndex(db, table, column);
        }
    };
    const char* const cardNumber[] = {"fykh"};
    remake("fy_khkhb", kMemberLookupColumns);
    remake("fy_spmcszb", kGoodsFieldColumns);
    remake("fy_xhmxb", kGoodsFieldColumns);
    remake("fy_czb", cardNumber);
    remake("fy_sffsb", cardNumber);
}

// The members' ranking of a long period groups the card totals per card: read in card order from
// an index holding them, the groups come one after another, where the index by day leaves a
// period's totals to be sorted by card first.
void rankingCardIndex(Database& db) {
    db.exec("CREATE INDEX IF NOT EXISTS ix_sum_card_day_fykh ON sum_card_day "
            "(fykh, drq, fydj, hjje, xhcs, sl, last_iid)");
}

// The deposits of a period are counted and totalled, by the moment they were taken (the shift's
// deposits) or by their day (the deposit statistics, the deposits by kind), from an index holding
// what those read, instead of fetching every deposit of the period from wherever it lies in the
// table (a month of a 1,000,000-member shop: 238,032 fetches, seconds on a cold cache). Each starts
// with the column of the plain index it replaces.
void depositTotalsIndexes(Database& db) {
    db.exec("CREATE INDEX IF NOT EXISTS ix_czb_jfsj_totals ON fy_czb (jfsj, czy, ckje, kxhje)");
    db.exec("DROP INDEX IF EXISTS ix_czb_jfsj");
    db.exec("CREATE INDEX IF NOT EXISTS ix_czb_jfrq_totals ON fy_czb (jfrq, ckbz, ckje, kxhje)");
    db.exec("DROP INDEX IF EXISTS ix_czb_jfrq");
}

// Step n brings the database from version n-1 to n. Steps are re-runnable.
using Step = void (*)(Database&);
const Step kSteps[] = {createBase,       memberLookupIndexes, statisticsIndexes,         eventNameUniqueIndex,
                       personInitials,   newMenuFunctions,    statisticsCoveringIndexes, listOrderIndexes,
                       dailySummaries,   checkoutTotalsIndex, accountsCheckFunction,     loweredPrefixIndexes,
                       rankingCardIndex, depositTotalsIndexes};

} // namespace

void migrate(Database& db, const std::function<void()>& seedNew) {
    const int target = static_cast<int>(std::size(kSteps));
    static_assert(std::size(kSteps) == kCurrentVersion);
    // The write lock is taken only when a step is due.
    if (version(db) >= target) return;
    Transaction tx(db);
    // Counters sharing a server may start together: one migrates, the others wait and find it done.
    if (const QString lock = db.dialect().serialLock(); !lock.isEmpty())
        db.exec(lock, {{":key", QStringLiteral("mulan schema")}});
    db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // Read again under the lock: another program may have migrated (or created) it meanwhile.
    int current = version(db);
    const bool fresh = current == 0;
    const bool stepsDue = current < target;
    while (current < target) {
        kSteps[current](db);
        ++current;
        db.exec("insert into schema_version(version) values(:v)", {{":v", current}});
    }
    if (fresh && seedNew) seedNew();
    tx.commit();
    // New indexes on an existing store are only chosen well once the planner knows the sizes; a
    // new store is small and gains its statistics at close.
    if (stepsDue && !fresh) refreshStatistics(db);
}

namespace {
// Rows of each index SQLite reads to estimate it: enough for the planner, and a second or so on a
// shop of hundreds of thousands of members instead of reading every index whole.
constexpr int kAnalysisLimit = 1000;

// Statistics are upkeep, not part of any operation: sent straight to the connection, a failure
// (a lost connection included, which the next statement notices) only leaves the plans as they were.
void runQuietly(Database& db, const QString& sql) {
    QSqlQuery q(db.handle());
    q.exec(sql);
}
} // namespace

void refreshStatistics(Database& db, const QStringList& tables) {
    if (!db.isOpen() || db.inTransaction()) return;
    if (db.dialect().kind() == Dialect::Sqlite) {
        runQuietly(db, QStringLiteral("PRAGMA analysis_limit=%1").arg(kAnalysisLimit));
        if (tables.isEmpty()) runQuietly(db, "ANALYZE");
        for (const QString& t : tables)
            runQuietly(db, "ANALYZE " + t);
    } else {
        runQuietly(db, tables.isEmpty() ? QStringLiteral("ANALYZE") : "ANALYZE " + tables.join(','));
    }
}

void optimizeAtClose(Database& db) {
    if (!db.isOpen() || db.inTransaction() || db.dialect().kind() != Dialect::Sqlite) return;
    runQuietly(db, QStringLiteral("PRAGMA analysis_limit=%1").arg(kAnalysisLimit));
    runQuietly(db, "PRAGMA optimize");
}

void createScratchTables(Database& db) {
    for (const auto& t : tables()) {
        if (t.scratch) db.exec(createStatement(t, db.dialect()));
    }
}

} // namespace schema
