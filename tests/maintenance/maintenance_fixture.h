/*
 * Gives each maintenance test a SQLite-only world with two members dated today and a StoreCopier
 * for its file, plus helpers for folders under the home directory, raw file bytes and row counts
 * read from another database file.
 */
#pragma once

#include "core/store.h"
#include "maintenance/store_copy.h"
#include "support/one_store_skip.h"
#include "support/test_world.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// A shop with two members, and a copier for its database file.
struct MaintenanceFixture : ::testing::Test {
    TestWorld w;
    std::shared_ptr<StoreCopier> copier;

    void SetUp() override {
        if (w.onPostgres())
            GTEST_SKIP()
                << kOneStoreOnly
                << "backup and restore of the SQLite file; the shared server's pg_dump copies are tested by "
                   "PgBackup";
        addMember("8001", "张三");
        addMember("8002", "李四");
        // value() on the copier result; SetUp relies on it succeeding for the fixture's home.
        copier = storeCopier(w.home(), w.settings, w.clock).value();
    }

    void addMember(const QString& fykh, const QString& name) {
        w.db.exec("insert into fy_khkhb(fykh,fyxm,fydj,kxhje,drq) values(:fykh,:fyxm,'普通卡',100,:drq)",
                  {{":fykh", fykh}, {":fyxm", name}, {":drq", w.clock.today()}});
    }
    // Leaves out the walk-in card '0000', so it reads 2 after SetUp.
    int members() { return w.count("fy_khkhb", "fykh<>'0000'"); }
    QString folder(const QString& name) {
        const QString path = QDir(w.home()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
    QString live() const { return storeFilePath(w.home()); }
    static QByteArray contents(const QString& file) {
        QFile f(file);
        // A file that cannot be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        // ASSERT in a helper only returns from write; the caller's test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Rows of a table in another database file.
    static int countIn(const QString& file, const QString& table) {
        // The counter gives each opened connection a new name such as "count-1".
        Database other("count-" + QString::number(++opened()));
        Database::Options o;
        o.path = file;
        if (!other.open(o)) return -1;
        return other.scalar("select count(*) from " + table).toInt();
    }
    static int& opened() {
        static int n = 0;
        return n;
    }
};
