#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

#include "support/test_world.h"

// What CTest reads as "skipped" (SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

// Every test binary runs with a QApplication, so window tests can build widgets headless.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (processBackend() == Backend::Postgres) {
        if (const auto reason = postgresUnavailable()) {
            std::printf("SKIPPED: the PostgreSQL run did not run: %s\n", qPrintable(*reason));
            return kSkipped;
        }
        std::printf("Running on PostgreSQL\n");
    }
    return RUN_ALL_TESTS();
}
