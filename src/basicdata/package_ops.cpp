/*
 * Reads and writes the package lines of fy_tcb. A package exists only as the lines sharing its
 * tcmc; there is no separate package row. A save always inserts one line after the blank and
 * number checks. Deleting a package removes all of its lines, so its name also drops out of the
 * distinct name lists.
 */
#include "basicdata/package_ops.h"

using namespace basicdata;

// A stored category name, compared in statements: a plain literal, never translated.
QString serviceCategory() {
    return QStringLiteral("服务类");
}

Outcome<QList<Row>> serviceItems(Database& db) {
    return readList(db, "select * from fy_spmcszb where sslb= :sslb  order by iid ",
                    {{":sslb", serviceCategory()}});
}

Outcome<QStringList> packageNames(Database& db) {
    return readTexts(db, "select distinct tcmc from fy_tcb order by tcmc ", "tcmc");
}

Outcome<QList<Row>> packageNameRows(Database& db) {
    return readList(db, "select distinct tcmc from fy_tcb order by tcmc ");
}

Outcome<QList<Row>> packageLineRows(Database& db, const QString& tcmc) {
    return readList(db, "select * from fy_tcb where tcmc= :tcmc ", {{":tcmc", tcmc}});
}

// Builds typed lines from packageLineRows. A read refusal is passed up unchanged, and a package
// with no lines gives an empty list.
Outcome<QList<PackageLine>> packageLines(Database& db, const QString& tcmc) {
    const auto rows = packageLineRows(db, tcmc);
    if (!rows) return rows.refusal();
    QList<PackageLine> lines;
    for (const Row& r : rows.value())
        lines.append({r.value("tcmc").toString(), r.value("fwxm").toString(), r.value("kycs").toDouble(),
                      r.value("jfje").toDouble()});
    return lines;
}

Outcome<Done> savePackageLine(Database& db, const PackageLineRequest& r) {
    if (blank(r.tcmc)) return Outcome<Done>::refuse(tr("套餐名称不能为空！"), "tcmc");
    if (blank(r.fwxm)) return Outcome<Done>::refuse(tr("服务项目名称不能为空！"), "fwxm");
    if (blank(r.kycs)) return Outcome<Done>::refuse(tr("可用次数不能为空！"), "kycs");
    if (blank(r.jfje)) return Outcome<Done>::refuse(tr("金额不能为空！"), "jfje");
    // Parsing starts only after all four blank checks, so a blank field is reported before a
    // malformed one.
    double uses = 0, amount = 0;
    if (auto bad = readNumber(r.kycs, tr("可用次数"), "kycs", &uses)) return *bad;
    if (auto bad = readNumber(r.jfje, tr("金额"), "jfje", &amount)) return *bad;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("insert into fy_tcb(tcmc,fwxm,kycs,jfje) values(:tcmc,:fwxm,:kycs,:jfje)",
                {{":tcmc", r.tcmc}, {":fwxm", r.fwxm}, {":kycs", uses}, {":jfje", amount}});
        return Done{};
    });
}

QString deletePackageQuestion(const QString& tcmc) {
    return tr("您确定要删除套餐名称为：") + tcmc + tr("的记录吗？");
}

Outcome<Done> deletePackage(Database& db, const QString& tcmc) {
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_tcb where tcmc= :tcmc ", {{":tcmc", tcmc}});
        return Done{};
    });
}

QString deletePackageLineQuestion(const QString& fwxm) {
    return tr("您确定要删除服务项目名称为：") + fwxm + tr("的记录吗？");
}

Outcome<Done> deletePackageLine(Database& db, const QString& tcmc, const QString& fwxm) {
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        // Matches on both names, so duplicate lines of one service in the package all go together.
        db.exec("delete from fy_tcb where tcmc= :tcmc and fwxm= :fwxm ", {{":tcmc", tcmc}, {":fwxm", fwxm}});
        return Done{};
    });
}
