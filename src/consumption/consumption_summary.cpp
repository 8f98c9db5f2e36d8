/*
 * Stores a ConsumptionSummary as one fy_xhhzb row, binding each struct field to the placeholder
 * that has its column's name.
 */
#include "consumption/consumption_summary.h"

#include "platform/database.h"

void insertConsumptionSummary(Database& db, const ConsumptionSummary& s) {
    // The column list, the values list and the bound map must stay in step, so a new struct field
    // is stored only once it is added to all three.
    db.exec("insert into "
            "fy_xhhzb(pzhm,fykh,fyxm,cphm,ppxh,yhfs,fydj,ysje,ssje,fkfs,xsje,ckje,xykje,djjfkje,sdjf,"
            "xhcs,drq,sj,bzsm,czy,yye,xye) "
            "values(:pzhm,:fykh,:fyxm,:cphm,:ppxh,:yhfs,:fydj,:ysje,:ssje,:fkfs,"
            ":xsje,:ckje,:xykje,:djjfkje,:sdjf,:xhcs,:drq,:sj,:bzsm,:czy,:yye,:xye)",
            {{":pzhm", s.pzhm},   {":fykh", s.fykh},       {":fyxm", s.fyxm}, {":cphm", s.cphm},
             {":ppxh", s.ppxh},   {":yhfs", s.yhfs},       {":fydj", s.fydj}, {":ysje", s.ysje},
             {":ssje", s.ssje},   {":fkfs", s.fkfs},       {":xsje", s.xsje}, {":ckje", s.ckje},
             {":xykje", s.xykje}, {":djjfkje", s.djjfkje}, {":sdjf", s.sdjf}, {":xhcs", s.xhcs},
             {":drq", s.drq},     {":sj", s.sj},           {":bzsm", s.bzsm}, {":czy", s.czy},
             {":yye", s.yye},     {":xye", s.xye}});
}
