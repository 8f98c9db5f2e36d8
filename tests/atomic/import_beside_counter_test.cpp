#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "atomic/store_backend.h"
#include "cards/import/member_import_ops.h"

// A long member import never makes another program's counter wait past its patience: the import
// checks and stages its rows before it takes the store's write lock, and holds it only to copy
// them. Another program settles checkouts the whole time, and none is refused.
TEST(ImportBesideACounter, AnotherProgramsCheckoutsAllSucceedDuringALargeImport) {
    auto w = openWorld(Backend::Sqlite);
    w->db.exec("update fy_khkhb set yhfs='',yhfssm='',kxhje=1000000 where fykh='8001'");
    ASSERT_TRUE(w->settings.save());

    const int members = envInt("MULAN_IMPORT_ROWS", 100000);
    ImportTable table;
    table.headings = QStringList{"会员卡号", "会员姓名", "会员等级", "卡余额"};
    for (int i = 0; i < members; ++i)
        table.rows << QStringList{QString("6%1").arg(i, 6, 10, QChar('0')), QString("会员%1").arg(i),
                                  "普通卡", i % 4 == 0 ? "100" : "0"};

    const QString stop = QDir(w->home()).filePath("stop-counter");
    QProcess counter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MULAN_LOAD_UNTIL", stop);
    counter.setProcessEnvironment(env);
    counter.start(ATOMIC_LOAD_CHILD, {w->home(), "5", "100000", "102", "8001"});
    ASSERT_TRUE(counter.waitForStarted()) << text(counter.errorString());
    QByteArray output;
    // The counter is at work before the import starts.
    while (!output.contains("done ") && counter.state() == QProcess::Running) {
        counter.waitForReadyRead(1000);
        output += counter.readAllStandardOutput();
    }
    const int before = int(output.count("done "));

    const auto imported =
        importMembers(w->services, table, guessMapping(table.headings), {{}, "大批会员.csv"});

    counter.waitForReadyRead(100);
    output += counter.readAllStandardOutput();
    const int during = int(output.count("done ")) - before;
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(counter.waitForFinished(120000));
    output += counter.readAllStandardOutput();
    EXPECT_EQ(counter.exitCode(), 0) << counter.readAllStandardError().toStdString();

    ASSERT_TRUE(imported.ok()) << text(imported.message());
    EXPECT_EQ(imported->imported, members);
    EXPECT_EQ(w->db.scalar("select count(*) from fy_khkhb where fykh like '6%'").toInt(), members);
    EXPECT_EQ(w->db.scalar("select count(*) from fy_czb where ckbz='导入'").toInt(), (members + 3) / 4);
    EXPECT_GT(during, 0) << "the counter did nothing while the import ran";
    EXPECT_FALSE(output.contains("refused")) << output.toStdString();
    std::printf("checkouts beside the import: %d during it, %lld in all\n", during,
                qint64(output.count("done ")));
}
