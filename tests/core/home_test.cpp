#include "core/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Where the program keeps its shop, by how it was started and where its executable lives.
TEST(ProgramHome, InstalledProgramsUseTheUsersFolderBuiltOnesTheirOwn) {
    QTemporaryDir root;
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("usr/bin") && dir.mkpath("usr/share/mulan") && dir.mkpath("build/app") &&
                dir.mkpath("user") && dir.mkpath("ro"));
    const QString user = dir.filePath("user");
    QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool rootUser = QFileInfo(dir.filePath("ro")).isWritable(); // root may write anywhere

    struct Case {
        QString requested, exe, home;
    };
    const QList<Case> cases = {
        {dir.filePath("shop"), dir.filePath("usr/bin"), dir.filePath("shop")},
        // Installed, even where the user may write to the executable's folder (root).
        {"", dir.filePath("usr/bin"), user},
        {"", dir.filePath("build/app"), dir.filePath("build/app")},
        {"", dir.filePath("ro"), rootUser ? dir.filePath("ro") : user},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programHome(c.requested, c.exe, user), c.home) << c.exe.toStdString();
}
