#pragma once

#include <gtest/gtest.h>

#include "support/test_world.h"

// The demo cards with these deposits only: today a recharge of 100 credited 120 on 8001
// and a card issue of 500 on 8002 paid half cash and half card; a count renewal of 650 on 8003
// three days ago; an old recharge of 999 on 8001; and today a consumption payment of 80 on 8001,
// which no deposit list may show.
struct DepositsFixture : ::testing::Test {
    TestWorld w{true};

    void SetUp() override {
        w.db.exec("delete from fy_czb");
        w.db.exec("delete from fy_sffsb");
        // The rows a recharge of 100 credited 120 writes, at the clock's now.
        const QDateTime now = w.clock.now();
        deposit("CZ2403050010001", "8001", "张三", "储值卡充值", 100, 120, now);
        payment("CZ2403050010001", "8001", "张三", "现金", 100, 100, 0, "充值", now);
        deposit("BK1", "8002", "李四", "办卡充值", 500, 500, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        payment("BK1", "8002", "李四", "联合结帐", 500, 250, 250, "充值",
                QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        deposit("CS1", "8003", "王五", "计次充值", 650, 650, QDateTime(QDate(2024, 3, 2), QTime(23, 59, 59)));
        payment("CS1", "8003", "王五", "现金", 650, 650, 0, "充值",
                QDateTime(QDate(2024, 3, 2), QTime(23, 59, 59)));
        deposit("CZ0", "8001", "张三", "储值卡充值", 999, 999, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        payment("CZ0", "8001", "张三", "现金", 999, 999, 0, "充值",
                QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
        payment("XH1", "8001", "张三", "现金", 80, 80, 0, "消费", QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    }
    void deposit(const char* jylsh, const char* fykh, const char* fyxm, const char* kind, double paid,
                 double credited, const QDateTime& at) {
        w.db.exec("insert into "
                  "fy_czb(jylsh,fykh,fyxm,yhfs,fydj,jfrq,ckje,kxhje,czy,bzsm,jfsj,ckbz,fkfs,yye,xye,cphm) "
                  "values(:j,:k,:n,'无优惠','普通卡',:d,:p,:c,'admin','',:t,:b,'现金',0,:c,'139')",
                  {{":j", jylsh},
                   {":k", fykh},
                   {":n", fyxm},
                   {":d", at.date()},
                   {":p", paid},
                   {":c", credited},
                   {":t", at},
                   {":b", kind}});
    }
    void payment(const char* jylsh, const char* fykh, const char* fyxm, const char* mode, double total,
                 double cash, double credit, const char* kind, const QDateTime& at) {
        w.db.exec(
            "insert into fy_sffsb(jylsh,fykh,fyxm,sffs,sfje,xsje,czkxhje,xykxhje,djjxhje,czy,drq,sj,bz) "
            "values(:j,:k,:n,:m,:s,:x,0,:y,0,'admin',:d,:t,:b)",
            {{":j", jylsh},
             {":k", fykh},
             {":n", fyxm},
             {":m", mode},
             {":s", total},
             {":x", cash},
             {":y", credit},
             {":d", at.date()},
             {":t", at},
             {":b", kind}});
    }
};
