#include "core/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Settings, MissingFileGivesDefaults) {
    QTemporaryDir dir;
    Settings s(dir.filePath("mulan.ini"));
    EXPECT_FALSE(s.load());
    EXPECT_EQ(s.server_name, "127.0.0.1");
    EXPECT_EQ(s.strfd, "01");
    EXPECT_EQ(s.strzdjf, "1");
    EXPECT_EQ(s.strjfz, "100");
    EXPECT_EQ(s.stryjezjf, "1");
    EXPECT_EQ(s.strfdxr, "N");
    EXPECT_EQ(s.icom, "1");
    EXPECT_EQ(s.strautopath, "");
    EXPECT_EQ(s.strjczy, "admin");
    EXPECT_FALSE(s.usesServer());
    EXPECT_EQ(s.db_password, "") << "an empty password leaves it to the client's password file";
    EXPECT_EQ(s.report_font, "WenQuanYi Micro Hei");
}

TEST(Settings, RoundTripInTheFixedOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mulan.ini");
    Settings s(path);
    s.strjczy = "007";
    s.strdxgg = "签名=含等号";
    s.strautopath = "/备份";
    ASSERT_TRUE(s.save());

    Settings back(path);
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.strjczy, "007");
    EXPECT_EQ(back.strdxgg, "签名=含等号");
    EXPECT_EQ(back.strautopath, "/备份");

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString& l : lines.mid(1))
        keys << l.section('=', 0, 0);
    EXPECT_EQ(lines.first(), "[Judge]");
    EXPECT_EQ(keys.mid(0, 17),
              QStringList({"server_name", "strfd", "strzdjf", "strlab1", "strlab2", "strlab3", "strlab4",
                           "strlab5", "strjfz", "stryjezjf", "strfdxr", "strdxgg", "icom", "strdxnr",
                           "strsendyx", "strautopath", "strjczy"}));
    // It holds the database password.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(Settings, SectionNameIsCaseInsensitiveAndOtherSectionsIgnored) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mulan.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[other]\nicom=9\n[JUDGE]\nicom=3\nSTRFDXR=Y\n");
    f.close();
    Settings s(path);
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.icom, "3");
    EXPECT_EQ(s.strfdxr, "Y");
}

TEST(Settings, TheStoreIsItsOwnGroupAndEarlierFilesStillRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mulan.ini");
    {
        // Earlier versions wrote the connection into "judge" as db_*.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Judge]\nicom=2\ndb_driver=QPSQL\ndb_host=10.0.0.5\ndb_name=shop\n");
    }
    Settings s(path);
    ASSERT_TRUE(s.load());
    EXPECT_TRUE(s.usesServer());
    EXPECT_EQ(s.db_host, "10.0.0.5");
    EXPECT_EQ(s.db_name, "shop");
    ASSERT_TRUE(s.save());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(written.contains("db_")) << written.toStdString();
    EXPECT_TRUE(written.contains("[database]\ndriver=QPSQL\nhost=10.0.0.5\nport=5432\nname=shop\n"))
        << written.toStdString();
    Settings back(path);
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.icom, "2");
    EXPECT_EQ(back.db_host, "10.0.0.5");
}

TEST(Settings, TheCommandLineNamesTheStoreForThisRunOnly) {
    struct Case {
        const char* address;
        const char* refusal; // how the refusal starts; null when accepted
        const char *driver, *host, *port, *name, *user, *sslmode, *timeout;
    };
    const Case cases[] = {
        {"postgresql://mulan@192.168.1.10:5433/ravozad", nullptr, "postgresql", "192.168.1.10", "5433",
         "ravozad", "mulan", "", "5"},
        {"postgresql://mulan@branch.example/salon?sslmode=verify-full&connect_timeout=3", nullptr,
         "postgresql", "branch.example", "5432", "salon", "mulan", "verify-full", "3"},
        // Every local user can read a command line: a password there is refused, never used.
        {"postgres://kasse:geheim@db.local/salon", "命令行的数据库地址里不能写密码", "", "", "", "", "", "",
         ""},
        {"postgresql://u@h/salon?sslmode=always", "数据库设置 sslmode", "", "", "", "", "", "", ""},
        {"postgresql://u@h/salon?connect_timeout=0", "数据库设置 connect_timeout", "", "", "", "", "", "",
         ""},
        {"postgresql://u@h/salon?host=elsewhere", "数据库地址中的选项“host”", "", "", "", "", "", "", ""},
        {"postgresql://localhost/", "无法识别的数据库地址", "", "", "", "", "", "", ""},
        {"mysql://u@h/db", "无法识别的数据库地址", "", "", "", "", "", "", ""},
        {"postgresql://u@h/a/b", "无法识别的数据库地址", "", "", "", "", "", "", ""},
        {"sqlite", nullptr, "sqlite", "", "5432", "ravozad", "", "", "5"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Settings s(dir.filePath("mulan.ini"));
        QString error;
        EXPECT_EQ(s.overrideDatabase(c.address, &error), c.refusal == nullptr) << c.address;
        if (c.refusal) {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.refusal)))
                << c.address << " " << error.toStdString();
            EXPECT_FALSE(error.contains("geheim"));
            EXPECT_EQ(s.db_driver, "sqlite") << "a refused address changes nothing";
            EXPECT_EQ(s.db_password, "");
            continue;
        }
        EXPECT_EQ(s.db_driver, c.driver) << c.address;
        EXPECT_EQ(s.db_host, c.host) << c.address;
        EXPECT_EQ(s.db_port, c.port) << c.address;
        EXPECT_EQ(s.db_name, c.name) << c.address;
        EXPECT_EQ(s.db_user, c.user) << c.address;
        EXPECT_EQ(s.db_sslmode, c.sslmode) << c.address;
        EXPECT_EQ(s.db_connect_timeout, c.timeout) << c.address;
        // Saving keeps what the file said.
        ASSERT_TRUE(s.save());
        Settings back(s.path());
        ASSERT_TRUE(back.load());
        EXPECT_EQ(back.db_driver, "sqlite") << c.address;
        EXPECT_EQ(back.db_host, "") << c.address;
        EXPECT_EQ(back.db_sslmode, "") << c.address;
    }
}

TEST(Settings, ConnectionSettingsTheClientLibraryWouldNotTakeAreNamed) {
    Settings s;
    EXPECT_EQ(s.databaseSettingsProblem(), "");
    s.db_sslmode = "require";
    EXPECT_EQ(s.databaseSettingsProblem(), "");
    s.db_sslmode = "require;host=evil";
    EXPECT_TRUE(s.databaseSettingsProblem().contains("sslmode"));
    s.db_sslmode.clear();
    s.db_connect_timeout = "5 s";
    EXPECT_TRUE(s.databaseSettingsProblem().contains("connect_timeout"));
}
