/*
 * Reads, saves and deletes employees in fy_ygb, with the name acting as the key. Writes first
 * check the session's s_yggl grant and then run inside writeAll. A changed name therefore inserts
 * a new employee rather than renaming the old one.
 */
#include "basicdata/employee_ops.h"

#include "core/grants.h"
#include "platform/pinyin.h"

using namespace basicdata;

Outcome<QList<Row>> employeeRows(Database& db) {
    return readList(db, "select * from fy_ygb order by iid ");
}

Outcome<QStringList> employeeNames(Database& db) {
    return readTexts(db, "select ygxm from fy_ygb order by ygxm ", "ygxm");
}

EmployeeRequest employeeForEdit(const Row& r) {
    return {r.value("ygxm").toString(), r.value("lxdh").toString(), r.value("lxdz").toString(),
            r.value("bzsm").toString(), r.value("pyzjh").toString()};
}

Outcome<Saved> saveEmployee(Services& services, const EmployeeRequest& r) {
    if (auto refused = refusalWithoutGrant(services.session, "s_yggl")) return *refused;
    Database& db = services.db;
    if (blank(r.ygxm)) return Outcome<Saved>::refuse(tr("员工姓名不能为空！"), "ygxm");
    // Used only by the insert below; an update leaves the stored pinyin code as it was.
    const QString pyzjh = blank(r.pyzjh) ? personNameInitials(r.ygxm) : r.pyzjh;
    return writeAll<Saved>(db, [&]() -> Outcome<Saved> {
        // A name that already exists means update: only phone, address and notes change.
        if (db.scalar("select count(*) as expr1001 from fy_ygb where ygxm= :ygxm ", {{":ygxm", r.ygxm}})
                .toInt() > 0) {
            db.exec("update fy_ygb set lxdh= :lxdh,lxdz= :lxdz,bzsm= :bzsm where ygxm= :ygxm ",
                    {{":lxdh", r.lxdh}, {":lxdz", r.lxdz}, {":bzsm", r.bzsm}, {":ygxm", r.ygxm}});
            return Saved{true, tr("修改成功！")};
        }
        db.exec(
            "insert into fy_ygb(ygxm,pyzjh,lxdh,lxdz,bzsm) values(:ygxm,:pyzjh,:lxdh,:lxdz,:bzsm)",
            {{":ygxm", r.ygxm}, {":pyzjh", pyzjh}, {":lxdh", r.lxdh}, {":lxdz", r.lxdz}, {":bzsm", r.bzsm}});
        // An insert carries no message, so no prompt is shown for it.
        return Saved{false, {}};
    });
}

QString deleteRowQuestion() {
    return tr("您确定要删除此条记录吗？");
}

Outcome<Done> deleteEmployee(Services& services, const QString& ygxm) {
    if (auto refused = refusalWithoutGrant(services.session, "s_yggl")) return *refused;
    Database& db = services.db;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        // Deleting a name that is not there still reports Done.
        db.exec("delete from fy_ygb where ygxm= :ygxm ", {{":ygxm", ygxm}});
        return Done{};
    });
}
