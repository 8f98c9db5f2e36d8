#include <QApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include "support/one_store_skip.h"
#include "support/test_world.h"

// What CTest reads as "skipped" (SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

namespace {

int skippedNotByDesign() {
    int count = 0;
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < run.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *run.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestResult& result = *suite.GetTestInfo(j)->result();
            if (!result.Skipped()) continue;
            bool byDesign = false;
            for (int k = 0; k < result.total_part_count(); ++k)
                byDesign = byDesign || std::strstr(result.GetTestPartResult(k).message(), kOneStoreOnly);
            if (!byDesign) ++count;
        }
    }
    return count;
}

} // namespace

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
    const int failed = RUN_ALL_TESTS();
    // A run that skipped cases did not test everything: CTest shows it as skipped, not as passed,
    // and the line says how much did run. Failures still fail; cases that mean something on the
    // other store only are left out by design and do not count.
    const int skipped = skippedNotByDesign();
    if (failed == 0 && skipped > 0) {
        std::printf("SKIPPED: %d of %d cases skipped, %d passed\n", skipped,
                    ::testing::UnitTest::GetInstance()->test_to_run_count(),
                    ::testing::UnitTest::GetInstance()->successful_test_count());
        return kSkipped;
    }
    return failed;
}
