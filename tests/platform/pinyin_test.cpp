#include "platform/pinyin.h"
#include <ostream>

#include <gtest/gtest.h>

struct PinyinCase {
    const char* input;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const PinyinCase& c) {
    return os << c.input;
}

class PinyinTest : public ::testing::TestWithParam<PinyinCase> {};

TEST_P(PinyinTest, Initials) {
    EXPECT_EQ(pinyinInitials(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Names, PinyinTest,
                         ::testing::Values(PinyinCase{"张三", "zs"}, PinyinCase{"面部护理", "mbhl"},
                                           PinyinCase{"沐岚美容", "mlmr"},
                                           PinyinCase{"Ａｂｃ１２", "Abc12"}, // full-width → ASCII
                                           PinyinCase{"VIP卡", "VIPk"},       // ASCII keeps its case
                                           PinyinCase{"王 五", "ww"},         // spaces dropped
                                           PinyinCase{"A-1！☆", "A1"},        // no reading: dropped
                                           PinyinCase{"", ""}));

// Goods, services and events keep each character's common reading, even where a surname would read
// otherwise: a goods name is not a person.
INSTANTIATE_TEST_SUITE_P(GoodsKeepTheCommonReading, PinyinTest,
                         ::testing::Values(PinyinCase{"长效保湿霜", "zxbss"}, PinyinCase{"单次护理", "dchl"},
                                           PinyinCase{"重点清洁", "zdqj"}, PinyinCase{"解压按摩", "jyam"},
                                           PinyinCase{"乐活套餐", "lhtc"}, PinyinCase{"曾丽", "cl"},
                                           PinyinCase{"查体", "ct"}));

class PersonNameTest : public ::testing::TestWithParam<PinyinCase> {};

TEST_P(PersonNameTest, LeadingSurnameTakesItsSurnameReading) {
    EXPECT_EQ(personNameInitials(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    PolyphonicSurnames, PersonNameTest,
    ::testing::Values(PinyinCase{"曾丽", "zl"}, PinyinCase{"单", "s"}, PinyinCase{"单军", "sj"},
                      PinyinCase{"翟", "z"}, PinyinCase{"解", "x"}, PinyinCase{"仇", "q"},
                      PinyinCase{"查", "z"}, PinyinCase{"区", "o"}, PinyinCase{"乐", "y"},
                      PinyinCase{"覃", "q"}, PinyinCase{"阚", "k"}, PinyinCase{"隗", "w"},
                      PinyinCase{"召", "s"}, PinyinCase{"长青", "cq"}, PinyinCase{"重阳", "cy"},
                      PinyinCase{"單雪", "sx"}, PinyinCase{"樂", "y"}));

// Compound surnames are matched before their first character alone (单于 is not 单 followed by 于).
INSTANTIATE_TEST_SUITE_P(CompoundSurnames, PersonNameTest,
                         ::testing::Values(PinyinCase{"尉迟", "yc"}, PinyinCase{"尉迟恭", "ycg"},
                                           PinyinCase{"万俟", "mq"}, PinyinCase{"澹台", "tt"},
                                           PinyinCase{"澹台明", "ttm"}, PinyinCase{"长孙无忌", "zswj"},
                                           PinyinCase{"单于", "cy"}, PinyinCase{"尉", "w"},
                                           PinyinCase{"万芳", "wf"}, PinyinCase{"欧阳娜", "oyn"}));

// Only the leading surname changes: the given name keeps the common reading, and names without
// such a surname are what the plain rule gives.
INSTANTIATE_TEST_SUITE_P(RestOfTheName, PersonNameTest,
                         ::testing::Values(PinyinCase{"张三", "zs"}, PinyinCase{"李娜", "ln"},
                                           PinyinCase{"黄曾", "hc"}, PinyinCase{"王长青", "wzq"},
                                           PinyinCase{"曾曾", "zc"}, PinyinCase{" 曾丽", "zl"},
                                           PinyinCase{"　曾丽", "zl"}, // ideographic space before the name
                                           PinyinCase{"Amy曾", "Amyc"}, PinyinCase{"曾Ａ１", "zA1"},
                                           PinyinCase{"曾-丽！", "zl"}, PinyinCase{"", ""},
                                           PinyinCase{"  ", ""}));
