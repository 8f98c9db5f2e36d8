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
    EXPECT_EQ(s.db_password, "r5t8m2k7q3w9");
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
    for (const QString& l : lines.mid(1)) keys << l.section('=', 0, 0);
    EXPECT_EQ(lines.first(), "[Judge]");
    EXPECT_EQ(keys.mid(0, 17),
              QStringList({"server_name", "strfd", "strzdjf", "strlab1", "strlab2", "strlab3", "strlab4", "strlab5",
                           "strjfz", "stryjezjf", "strfdxr", "strdxgg", "icom", "strdxnr", "strsendyx", "strautopath",
                           "strjczy"}));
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
