#include "core/operation_log.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../consumption/consumption_fixture.h"
#include "cards/deposits/recharge_ops.h"
#include "consumption/checkout_window.h"
#include "core/main_window.h"
#include "core/store.h"
#include "operators/login_dialog.h"
#include "operators/operators_install.h"
#include "operators/user_ops.h"
#include "platform/logging_prompt.h"
#include "platform/rotating_log.h"

namespace {

// A demo shop whose connection and prompt write to the program's log, as the program wires them.
struct LoggedShop : ::testing::Test {
    TestWorld w{true};
    RotatingLog log{QDir(w.home()).filePath("log"), {}, [this] { return w.clock.now(); }};
    OperationLog operations{log, w.session};
    LoggingPrompt prompt{w.prompt, log};
    Services services{w.db, w.session, w.settings, w.clock, prompt, w.sms, w.reports, w.dialogs, w.receipts};

    LoggedShop() { w.db.setObserver(&operations); }
    ~LoggedShop() override { w.db.setObserver(nullptr); }

    QString text() const {
        QFile f(log.filePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList lines(const QString& topic) const {
        QStringList out;
        for (const QString& line : text().split('\n', Qt::SkipEmptyParts))
            if (line.section(' ', 2, 2) == "[" + topic + "]") out << line.section(' ', 3);
        return out;
    }
};

} // namespace

TEST_F(LoggedShop, CheckoutAndRefusalAreLoggedWithoutAnyPassword) {
    MainWindow main(services, w.home());
    installOperators(main);
    QObject::connect(&main, &MainWindow::loggedIn, &main,
                     [this](const QString& code) { operations.loggedIn(code); });
    // The log-in as the main window runs it: a wrong password first, then the right one.
    main.setLoginHandler([&main] {
        return runLoginDialog(main, [](Tloginfm& d) {
            d.codeField()->setText("admin");
            d.passwordField()->setText("9731052");
            d.loginButton()->click();
            d.passwordField()->setText(kTestAdminPassword);
            d.loginButton()->click();
        });
    });
    ASSERT_TRUE(main.runLogin());
    EXPECT_EQ(lines("登录"), QStringList({"操作员=admin"}));
    EXPECT_TRUE(lines("警告").contains("口令错误!,请核对后重新输入！") ||
                lines("错误").contains("口令错误!,请核对后重新输入！") ||
                lines("提示").contains("口令错误!,请核对后重新输入！"))
        << text().toStdString();

    // Entering the items touches only the list on screen: no business line yet.
    const ItemMember member = itemMember(w, "8001");
    addGoods(w, member, "面部护理");
    EXPECT_TRUE(lines("业务").isEmpty()) << text().toStdString();

    // Stored value beyond the balance is refused and the refusal is on record.
    w.db.exec("update fy_khkhb set kxhje=100 where fykh='8001'");
    {
        TFormjffsxh charge(services, settlementFor(member, Payment{}), "108.8");
        charge.confirm();
        EXPECT_FALSE(charge.settled().has_value());
    }
    const QString refusal = "储值卡余额不足，请先充值，再消费";
    EXPECT_TRUE(lines("错误").contains(refusal) || lines("警告").contains(refusal) ||
                lines("提示").contains(refusal))
        << text().toStdString();
    EXPECT_TRUE(lines("业务").isEmpty());

    w.db.exec("update fy_khkhb set kxhje=1200 where fykh='8001'");
    TFormjffsxh charge(services, settlementFor(member, Payment{}), "108.8");
    w.prompt.answers << true << false;
    charge.confirm();
    ASSERT_TRUE(charge.settled().has_value()) << w.prompt.last().toStdString();
    const QString pzhm = charge.settled()->pzhm;
    EXPECT_EQ(lines("业务"), QStringList({"消费 单号=" + pzhm + " 卡号=8001 金额=108.8 操作员=admin"}));
    EXPECT_TRUE(lines("询问").contains("您确定要采用储值卡收费方式收费：108.8元吗？ → 是"))
        << text().toStdString();

    const QString hash = w.scalar("select pd from userk where dm='admin'").toString();
    ASSERT_FALSE(hash.isEmpty());
    for (const QString& secret : {QString("9731052"), QString(kTestAdminPassword), hash})
        EXPECT_FALSE(text().contains(secret)) << secret.toStdString();
}

TEST_F(LoggedShop, EachConfirmedOperationIsOneLineNamingItsRecord) {
    const ItemMember member = itemMember(w, "8001");
    addGoods(w, member, "面部护理");
    const auto sold = settleCheckout(services, settlementFor(member, payment(PaymentMode::Cash, 108.8)));
    ASSERT_TRUE(sold.ok()) << sold.message().toStdString();
    addGoods(w, member, "面部护理", "1", LineKind::Reversal);
    const auto reversed = settleReversal(services, settlementFor(member, payment(PaymentMode::Cash, 108.8)));
    ASSERT_TRUE(reversed.ok()) << reversed.message().toStdString();
    RechargeRequest recharge{"8001", "500", "", payment(PaymentMode::Cash, 450)};
    const auto recharged = rechargeCard(services, recharge);
    ASSERT_TRUE(recharged.ok()) << recharged.message().toStdString();
    // A new password is stored hashed; neither it nor its hash is logged.
    ASSERT_TRUE(changePassword(services, "admin", kTestAdminPassword, "7305219").ok());

    EXPECT_EQ(lines("业务"), QStringList({
                                 "消费 单号=" + sold->pzhm + " 卡号=8001 金额=108.8 操作员=admin",
                                 "冲正消费 单号=" + reversed->pzhm + " 卡号=8001 金额=-108.8 操作员=admin",
                                 "充值 单号=" + recharged->serial + " 卡号=8001 金额=450 操作员=admin",
                                 "数据修改（update userk） 操作员=admin",
                             }));
    EXPECT_FALSE(text().contains("7305219"));
    EXPECT_FALSE(text().contains(w.scalar("select pd from userk where dm='admin'").toString()));
}

TEST_F(LoggedShop, DatabaseErrorIsLoggedWithTheStatementKindAndNothingAsDone) {
    const ItemMember member = itemMember(w, "8001");
    addGoods(w, member, "面部护理");
    w.db.exec("drop table fy_xhmxb");
    const auto sold = settleCheckout(services, settlementFor(member, payment(PaymentMode::Cash, 108.8)));
    ASSERT_FALSE(sold.ok());
    const QStringList errors = lines("数据库错误");
    ASSERT_EQ(errors.size(), 1) << text().toStdString();
    EXPECT_TRUE(errors[0].startsWith("insert fy_xhmxb：")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(w.onPostgres() ? "does not exist" : "no such table"))
        << errors[0].toStdString();
    EXPECT_TRUE(lines("业务").isEmpty()) << text().toStdString();
}

TEST(OperationLogRecords, KindComesFromTheRecordWritten) {
    using W = OperationLog::Write;
    struct Case {
        QList<W> writes;
        QString line;
    };
    const QList<Case> cases = {
        {{{"insert", "fy_sffsb", {{":jylsh", "BK2403050010001"}, {":sfje", 300.0}}},
          {"insert",
           "fy_czb",
           {{":jylsh", "BK2403050010001"}, {":fykh", "9001"}, {":ckje", 330.0}, {":czy", "bob"}}}},
         "办卡 单号=BK2403050010001 卡号=9001 金额=300 操作员=bob"},
        {{{"insert", "fy_czb", {{":jylsh", "CS2403050010002"}, {":fykh", "9001"}, {":ckje", 80.0}}}},
         "续次 单号=CS2403050010002 卡号=9001 金额=80 操作员=admin"},
        {{{"insert", "fy_tkb", {{":fykh", "9001"}, {":tkje", 120.5}, {":czy", "admin"}}}},
         "退卡 卡号=9001 金额=120.5 操作员=admin"},
        {{{"insert", "fy_gsb", {{":fykh", "9001"}, {":gsbz", "是"}}}}, "挂失 卡号=9001 操作员=admin"},
        {{{"update", "fy_gsb", {{":fykh", "9001"}, {":gsbz", "否"}}}}, "取消挂失 卡号=9001 操作员=admin"},
        {{{"insert", "fy_xhhzb", {{":pzhm", "XH1"}, {":fykh", "9001"}, {":fkfs", "次数"}, {":xhcs", 2.0}}}},
         "计次消费 单号=XH1 卡号=9001 次数=2 操作员=admin"},
        {{{"insert", "fy_xhmxlsb", {{":fykh", "9001"}}}, {"delete", "yhczrz", {}}}, ""},
        {{{"update", "fy_ygb", {{":ygxm", "李四"}}}, {"delete", "fy_ygb", {}}},
         "数据修改（update fy_ygb，delete fy_ygb） 操作员=admin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OperationLog::describe(c.writes, "admin"), c.line);
}

TEST(OperationLogRecords, StatementKindNamesVerbAndTableOnly) {
    const QList<std::pair<QString, QString>> cases = {
        {"insert into fy_xhhzb(pzhm,fykh) values(:pzhm,:fykh)", "insert fy_xhhzb"},
        {"  update  fy_yhfsszb set yhmc= :yhmc where iid= :iid", "update fy_yhfsszb"},
        {"delete from fy_xhmxlsb ", "delete fy_xhmxlsb"},
        {"select kxhje,\nyhfs from fy_khkhb where fykh= :fykh", "select fy_khkhb"},
        {"BEGIN IMMEDIATE", "begin"},
    };
    for (const auto& [sql, kind] : cases)
        EXPECT_EQ(OperationLog::statementKind(sql), kind) << sql.toStdString();
}

TEST(OperationLogRecords, CreatingANewShopIsNoBusinessOperation) {
    QTemporaryDir dir;
    RotatingLog log(QDir(dir.path()).filePath("log"));
    Session session;
    OperationLog operations(log, session);
    Settings settings(QDir(dir.path()).filePath("mulan.ini"));
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    Database db("opening-log");
    db.setObserver(&operations);
    operations.setOpeningStore(true);
    QString error;
    ASSERT_TRUE(openStore(db, dir.path(), settings, clock, &error, true)) << error.toStdString();
    operations.setOpeningStore(false);
    EXPECT_FALSE(QFile::exists(log.filePath())); // the demo cards seeded are not card issues

    {
        Transaction tx(db);
        db.exec("update fy_khkhb set bzsm= :bzsm where fykh= :fykh", {{":bzsm", "常客"}, {":fykh", "8001"}});
        tx.commit();
    }
    QFile f(log.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(f.readAll()).contains("[业务] 数据修改（update fy_khkhb） 卡号=8001 操作员=admin"));
    db.setObserver(nullptr);
}
