/*
 * Inserts one member card row by naming every column of MemberCard and binding each field under a
 * placeholder of the same name.
 */
#include "core/member_card.h"

#include <QStringList>

#include "platform/database.h"

QString memberCardColumns() {
    return QStringLiteral(
        "fykh,fyxm,pyzjh,fymm,fydj,fyzk,yhfs,yhfssm,ckje,kxhje,fyjf,fyzjf,ljxhje,bcyjedh,ycs,yxrq,"
        "sfky,Sfzzsj,bzsm,cphm,csrq,dwzy,lxdh,email,ppxh,lxdz,qtxx,xslc,clys,drq,sj");
}

void insertMemberCard(Database& db, const MemberCard& c, const QString& table) {
    // Built once, on first use: each column gains a leading colon, so "fykh,fyxm" becomes
    // ":fykh,:fyxm", matching the bound names below.
    static const QString values = [] {
        QStringList names = memberCardColumns().split(',');
        for (QString& n : names)
            n.prepend(':');
        return names.join(',');
    }();
    // Only the values are bound; the table name goes into the statement text as given. Adding a
    // column means adding it both to the column list and to these bindings.
    db.exec("insert into " + table + "(" + memberCardColumns() + ") values(" + values + ")",
            {{":fykh", c.fykh},     {":fyxm", c.fyxm},       {":pyzjh", c.pyzjh}, {":fymm", c.fymm},
             {":fydj", c.fydj},     {":fyzk", c.fyzk},       {":yhfs", c.yhfs},   {":yhfssm", c.yhfssm},
             {":ckje", c.ckje},     {":kxhje", c.kxhje},     {":fyjf", c.fyjf},   {":fyzjf", c.fyzjf},
             {":ljxhje", c.ljxhje}, {":bcyjedh", c.bcyjedh}, {":ycs", c.ycs},     {":yxrq", c.yxrq},
             {":sfky", c.sfky},     {":Sfzzsj", c.Sfzzsj},   {":bzsm", c.bzsm},   {":cphm", c.cphm},
             {":csrq", c.csrq},     {":dwzy", c.dwzy},       {":lxdh", c.lxdh},   {":email", c.email},
             {":ppxh", c.ppxh},     {":lxdz", c.lxdz},       {":qtxx", c.qtxx},   {":xslc", c.xslc},
             {":clys", c.clys},     {":drq", c.drq},         {":sj", c.sj}});
}
