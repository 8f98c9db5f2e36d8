#include <ostream>
#include "platform/pinyin.h"

#include <gtest/gtest.h>

struct PinyinCase {
    const char* input;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const PinyinCase& c) { return os << c.input; }

class PinyinTest : public ::testing::TestWithParam<PinyinCase> {};

TEST_P(PinyinTest, Initials) {
    EXPECT_EQ(pinyinInitials(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Names, PinyinTest,
                         ::testing::Values(PinyinCase{"张三", "zs"}, PinyinCase{"面部护理", "mbhl"},
                                           PinyinCase{"沐岚美容", "mlmr"},
                                           PinyinCase{"Ａｂｃ１２", "Abc12"},     // full-width → ASCII
                                           PinyinCase{"VIP卡", "VIPk"},          // ASCII keeps its case
                                           PinyinCase{"王 五", "ww"},             // spaces dropped
                                           PinyinCase{"A-1！☆", "A1"},            // no reading: dropped
                                           PinyinCase{"", ""}));
