/*
 * Fills a new database with the rows the program needs before first use and, when asked, with demo
 * data. seedNewDatabase opens one Transaction, writes the system rows and, if `options.demo` is
 * set, the demo rows, then commits. The system rows are the no-card level and no-discount scheme,
 * two goods categories, the parameters row, the admin user, the walk-in card, the function
 * catalogue built from menuCatalogue() with every function granted to admin, and the reminder
 * event names. The demo rows name those same levels, schemes, categories and goods by their text,
 * so strings repeated across the inserts must stay identical.
 */
#include "core/seed.h"

#include "core/member_card.h"
#include "core/menu_catalogue.h"
#include "core/serials.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/pinyin.h"

namespace {

void seedSystemRows(Database& db, const Clock& clock, const SeedOptions& o) {
    // The walk-in level, with both discount factors at 1 and a points range of 0 to 0; the walk-in
    // card below names it by the same text in `fydj`.
    db.exec("insert into fy_zzszb(jbmc,fwzk,cpzk,jfstart,jfend) values('无卡客户',1,1,0,0)");
    // The no-discount scheme; the walk-in card copies `yhmc` into `yhfs` and `yhsm` into `yhfssm`,
    // so the two texts here and at the card must match.
    db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,ljxhje,zhje,yhsm) "
            "values('无优惠','无优惠',1,0,0,'可消费金额=所付金额X1')");
    db.exec("insert into fy_splbszb(lbmc) values('服务类')");
    db.exec("insert into fy_splbszb(lbmc) values('产品类')");
    // The single parameters row that reloadParameters reads; its margin 2, copies 1, money per
    // point 100 and carry-over '是' equal Session's defaults, while `dyetx` is seeded as 100 where
    // Session defaults to 0.
    db.exec(
        "insert into fy_qtcsb(dleft,dyfs,strgsmc,strgsdz,strgsdh,strqtxx,dyetx,dxhjezjf,strkz) "
        "values(2,1,'沐岚美容','（请在“其它设置”中填写地址）','（请在“其它设置”中填写电话）','欢迎再次光临',"
        "100,100,'是')");
    // The hash comes from SeedOptions, computed before the transaction; `userid` '001' matches
    // Session::operatorNumber's default, which goes into every serial number.
    db.exec("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx) values('admin','管理员',:pd,'','001',0)",
            {{":pd", o.adminPasswordHash}});
    // The walk-in card: its contact fields stay empty (NULL).
    MemberCard walkIn;
    walkIn.fykh = QStringLiteral("0000");
    walkIn.fyxm = QStringLiteral("无卡客户");
    walkIn.pyzjh = QStringLiteral("wkkh");
    // QString("") is empty but not null in Qt, unlike the fields left default-constructed, which
    // are null.
    walkIn.fymm = QString("");
    walkIn.fydj = QStringLiteral("无卡客户");
    walkIn.fyzk = 1;
    walkIn.yhfs = QStringLiteral("无优惠");
    walkIn.yhfssm = QStringLiteral("可消费金额=所付金额X1");
    walkIn.bzsm = QString("");
    walkIn.drq = clock.today();
    walkIn.sj = clock.now();
    insertMemberCard(db, walkIn);
    // The walk-in card also gets its `fy_gsb` row with `gsbz` '否', as each demo card does below.
    db.exec("insert into fy_gsb(fykh,fyxm,gsbz) values('0000','无卡客户','否')");

    // Only governed menus enter `fcd`, and only their entries with a non-empty name enter `scd`,
    // so the grants copied from these tables cover exactly what this loop wrote.
    for (const auto& menu : menuCatalogue()) {
        if (!menu.governed) continue;
        db.exec("insert into fcd(ownerename,ownercname) values(:e,:c)",
                {{":e", menu.name}, {":c", menu.caption}});
        for (const auto& entry : menu.entries) {
            if (entry.name.isEmpty()) continue;
            db.exec("insert into scd(ownerename,funcename,funccname) values(:o,:e,:c)",
                    {{":o", menu.name}, {":e", entry.name}, {":c", entry.caption}});
        }
    }
    // The super user starts with every function.
    db.exec("insert into yhqxb(loginuser,funcename,funccname) select 'admin',ownerename,ownercname from fcd");
    // Runs after the catalogue loop, because these selects copy from the `fcd` and `scd` rows it
    // inserted; admin then holds both menu-level and function-level rows.
    db.exec("insert into yhqxb(loginuser,funcename,funccname) select 'admin',funcename,funccname from scd");
    // One `fy_tsb` row per reminder event, four in all.
    for (const char* e : {"生日", "护理回访", "疗程到期", "产品用完"})
        db.exec("insert into fy_tsb(sjmc) values(:s)", {{":s", QString::fromUtf8(e)}});
}

// Writes the demo levels, schemes, goods, employees, packages, exchange goods and three member
// cards, each card with its card-issue recharge and cash payment rows.
void seedDemo(Database& db, const Clock& clock) {
    struct Level {
        const char* name;
        double service, product;
        double from, to;
    };
    // The service and product factors of each level reappear as the `fyzk` of the demo cards of
    // that level (0.85 for 金卡, 0.95 for 普通卡, 0.7 for 钻石卡), so changing one means changing the
    // other.
    for (const Level& l : {Level{"普通卡", 0.95, 1, 0, 999}, Level{"金卡", 0.85, 0.95, 1000, 4999},
                           Level{"钻石卡", 0.7, 0.9, 5000, 0}}) {
        db.exec("insert into fy_zzszb(jbmc,fwzk,cpzk,jfstart,jfend) values(:n,:f,:c,:a,:b)",
                {{":n", QString::fromUtf8(l.name)},
                 {":f", l.service},
                 {":c", l.product},
                 {":a", l.from},
                 {":b", l.to}});
    }
    // With `ckyhl` 1.2, paying 1000 gives 1000 × 1.2 = 1200 to spend, which is the paid and
    // spendable pair of card 8001 below.
    db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,ljxhje,zhje,yhsm) "
            "values('充值送两成','存款优惠',1.2,0,0,'可消费金额=所付金额X1.2')");
    db.exec("insert into fy_yhfsszb(yhmc,yhzl,ckyhl,ljxhje,zhje,yhsm) "
            "values('消费满千返五十','消费金额转现金',1,1000,50,'累计消费 1000转换金额50')");

    struct Item {
        const char* code;
        const char* cat;
        const char* name;
        const char* unit;
        double sale, cost, stock;
    };
    const Item items[] = {
        {"FW001", "服务类", "面部护理", "次", 128, 0, 0},   {"FW002", "服务类", "深层清洁", "次", 88, 0, 0},
        {"FW003", "服务类", "精油按摩", "次", 168, 0, 0},   {"FW004", "服务类", "美甲", "次", 58, 0, 0},
        {"FW005", "服务类", "修眉", "次", 30, 0, 0},        {"FW006", "服务类", "祛痘护理", "次", 198, 0, 0},
        {"CP001", "产品类", "保湿面霜", "瓶", 180, 90, 20}, {"CP002", "产品类", "洗面奶", "支", 68, 30, 30},
        {"CP003", "产品类", "精华液", "瓶", 260, 120, 10},  {"CP004", "产品类", "补水面膜", "盒", 98, 45, 25},
        {"CP005", "产品类", "防晒霜", "支", 120, 55, 15},   {"CP006", "产品类", "护手霜", "支", 35, 15, 40},
    };
    for (const Item& it : items) {
        const QString name = QString::fromUtf8(it.name);
        // Only the 产品类 category counts as stock-keeping: `sfcykc` becomes '是' for products and '否'
        // for services, whose cost and stock are 0.
        const bool product = QString::fromUtf8(it.cat) == "产品类";
        db.exec("insert into "
                "fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,zzdz,tcfs,tcl,tcje,sfcyjf,sfcykc,bzsm,spbh) "
                "values(:sslb,:spmc,:pyzjh,:spdw,:xsdj,:jhdj,:spsl,1,'无提成',0,0,'是',:sfcykc,'',:spbh)",
                {{":sslb", QString::fromUtf8(it.cat)},
                 {":spmc", name},
                 {":pyzjh", pinyinInitials(name)},
                 {":spdw", QString::fromUtf8(it.unit)},
                 {":xsdj", it.sale},
                 {":jhdj", it.cost},
                 {":spsl", it.stock},
                 {":sfcykc", product ? "是" : "否"},
                 {":spbh", QString::fromLatin1(it.code)}});
    }
    for (const char* n : {"李娜", "王芳", "张敏", "刘洋"}) {
        const QString name = QString::fromUtf8(n);
        db.exec("insert into fy_ygb(ygxm,pyzjh,lxdh,lxdz,bzsm) values(:n,:p,'','','')",
                {{":n", name}, {":p", personNameInitials(name)}});
    }
    // The packages refer to services by their `spmc` text, so these names must match the goods
    // inserted above.
    db.exec("insert into fy_tcb(tcmc,fwxm,kycs,jfje) values('美颜套餐','面部护理',10,1000)");
    db.exec("insert into fy_tcb(tcmc,fwxm,kycs,jfje) values('美颜套餐','深层清洁',5,400)");
    db.exec("insert into fy_tcb(tcmc,fwxm,kycs,jfje) values('放松套餐','精油按摩',6,900)");
    db.exec("insert into fy_dhspszb(spbh,spmc,pyzjh,dhjf,kcsl) values('DH001','化妆包','hzb',200,10)");
    db.exec("insert into fy_dhspszb(spbh,spmc,pyzjh,dhjf,kcsl) values('DH002','试用装面霜','syzmx',100,20)");
    db.exec("insert into fy_spxhhtsb(spmc,tsjg) values('面部护理',30)");

    struct Card {
        const char* no;
        const char* name;
        const char* level;
        double factor;
        const char* scheme;
        const char* schemeText;
        double paid, spendable;
        const char* phone;
        const char* birthday;
    };
    const Card cards[] = {
        {"8001", "张三", "金卡", 0.85, "充值送两成", "可消费金额=所付金额X1.2", 1000, 1200, "13800000001",
         "03-09"},
        {"8002", "李四", "普通卡", 0.95, "无优惠", "可消费金额=所付金额X1", 500, 500, "13800000002", "11-20"},
        {"8003", "王五", "钻石卡", 0.7, "消费满千返五十", "累计消费 1000转换金额50", 2000, 2000,
         "13800000003", "06-18"},
    };
    // Demo members have no password, stored as none.
    const QString emptyPassword;
    for (const Card& c : cards) {
        const QString name = QString::fromUtf8(c.name);
        MemberCard card;
        card.fykh = QString::fromLatin1(c.no);
        card.fyxm = name;
        card.pyzjh = personNameInitials(name);
        card.fymm = emptyPassword;
        card.fydj = QString::fromUtf8(c.level);
        card.fyzk = c.factor;
        card.yhfs = QString::fromUtf8(c.scheme);
        card.yhfssm = QString::fromUtf8(c.schemeText);
        card.ckje = c.paid;
        card.kxhje = c.spendable;
        card.bzsm = QStringLiteral("演示会员");
        card.cphm = QString::fromLatin1(c.phone);
        card.csrq = QString::fromLatin1(c.birthday);
        card.dwzy = QString("");
        card.lxdh = QString::fromLatin1(c.phone);
        card.email = QString("");
        card.ppxh = QString("");
        card.lxdz = QString("");
        card.qtxx = QString("");
        card.drq = clock.today();
        card.sj = clock.now();
        insertMemberCard(db, card);
        db.exec("insert into fy_gsb(fykh,fyxm,gsbz) values(:fykh,:fyxm,'否')",
                {{":fykh", QString::fromLatin1(c.no)}, {":fyxm", name}});
        // Called inside seedNewDatabase's transaction as admin's number '001', so the three cards
        // take consecutive counters; on a fresh database the first gets the stem followed by 0001.
        const QString serial = nextSerial(db, SerialKind::CardIssue, "001", clock.today());
        // `:kxhje` is bound once and fills both `kxhje` and `xye`, and `yye` is 0; the same serial
        // then ties the payment row below to this recharge.
        db.exec(
            "insert into "
            "fy_czb(jylsh,fykh,fyxm,pyzjh,yhfs,yhfssm,fydj,jfrq,ckje,kxhje,czy,bzsm,jfsj,ckbz,fkfs,yye,"
            "xye,cphm,ppxh) values(:jylsh,:fykh,:fyxm,:pyzjh,:yhfs,:yhfssm,:fydj,:drq,:ckje,:kxhje,'admin',"
            "'演示数据',:sj,'办卡充值','现金',0,:kxhje,:cphm,'')",
            {{":jylsh", serial},
             {":fykh", QString::fromLatin1(c.no)},
             {":fyxm", name},
             {":pyzjh", personNameInitials(name)},
             {":yhfs", QString::fromUtf8(c.scheme)},
             {":yhfssm", QString::fromUtf8(c.schemeText)},
             {":fydj", QString::fromUtf8(c.level)},
             {":drq", clock.today()},
             {":ckje", c.paid},
             {":kxhje", c.spendable},
             {":sj", clock.now()},
             {":cphm", QString::fromLatin1(c.phone)}});
        // The cash payment row repeats the recharge serial and records the paid amount, not the
        // spendable one, in both `sfje` and `xsje` (for card 8001: 1000, not 1200).
        db.exec("insert into fy_sffsb(jylsh,fykh,fyxm,sffs,sfje,xsje,czy,drq,sj,bz) "
                "values(:jylsh,:fykh,:fyxm,'现金',"
                ":sfje,:sfje,'admin',:drq,:sj,'充值')",
                {{":jylsh", serial},
                 {":fykh", QString::fromLatin1(c.no)},
                 {":fyxm", name},
                 {":sfje", c.paid},
                 {":drq", clock.today()},
                 {":sj", clock.now()}});
    }
    // One member with prepaid treatments left.
    db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
            "values('','8003','王五','面部护理','mbhl','服务类',5,600,:d)",
            {{":d", clock.today()}});
    // The 5 here matches the `kycs` of 5 in the prepaid treatment row just inserted for the same
    // card.
    db.exec("update fy_khkhb set ycs=5 where fykh='8003'");
}

} // namespace

// If `options.demo` is false, only the system rows are written; both parts share the one
// transaction, committed at the end.
void seedNewDatabase(Database& db, const Clock& clock, const SeedOptions& options) {
    Transaction tx(db);
    seedSystemRows(db, clock, options);
    if (options.demo) seedDemo(db, clock);
    tx.commit();
}
