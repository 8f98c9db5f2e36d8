#include "platform/surname_readings.h"

#include <cstddef>

namespace {

struct Entry {
    const char16_t* surname;
    const char* initials;
};

// Compound surnames, looked for before the single ones: 单于 is chányú, not the surname 单 (shàn)
// followed by a given name, and 长孙 is zhǎngsūn where 长 alone is cháng.
const Entry kCompound[] = {
    {u"尉迟", "yc"}, {u"尉遲", "yc"}, // yùchí
    {u"万俟", "mq"}, {u"萬俟", "mq"}, // mòqí
    {u"澹台", "tt"}, {u"澹臺", "tt"}, // tántái
    {u"长孙", "zs"}, {u"長孫", "zs"}, // zhǎngsūn
    {u"单于", "cy"}, {u"單于", "cy"}, // chányú
    {u"中行", "zh"},                  // zhōngháng
};

// Single surnames whose surname reading begins with another letter than the character's common
// reading. Surnames such as 朴 (piáo) or 缪 (miào) are absent: their letter is the same either way.
const Entry kSingle[] = {
    {u"曾", "z"},               // zēng
    {u"单", "s"}, {u"單", "s"}, // shàn
    {u"翟", "z"},               // zhái
    {u"解", "x"},               // xiè
    {u"仇", "q"},               // qiú
    {u"查", "z"},               // zhā
    {u"区", "o"}, {u"區", "o"}, // ōu
    {u"乐", "y"}, {u"樂", "y"}, // yuè
    {u"覃", "q"},               // qín
    {u"阚", "k"}, {u"闞", "k"}, // kàn
    {u"隗", "w"},               // wěi
    {u"召", "s"},               // shào
    {u"长", "c"}, {u"長", "c"}, // cháng
    {u"重", "c"},               // chóng
    {u"种", "c"}, {u"種", "c"}, // chóng
    {u"句", "g"},               // gōu
    {u"繁", "p"},               // pó
    {u"番", "p"},               // pān
    {u"秘", "b"},               // bì
    {u"祭", "z"},               // zhài
    {u"折", "s"},               // shé
    {u"粘", "n"},               // nián
    {u"佴", "n"},               // nài
    {u"颉", "x"}, {u"頡", "x"}, // xié
    {u"乜", "n"},               // niè
    {u"么", "y"},               // yāo
    {u"沓", "t"},               // tà
    {u"圈", "j"},               // juàn
};

template <std::size_t N> SurnameReading lookUp(const Entry (&table)[N], QStringView name) {
    for (const Entry& e : table) {
        const QStringView surname(e.surname);
        if (name.startsWith(surname)) return {QString::fromLatin1(e.initials), surname.size()};
    }
    return {};
}

} // namespace

SurnameReading leadingSurnameReading(QStringView name) {
    if (SurnameReading r = lookUp(kCompound, name); r.length > 0) return r;
    return lookUp(kSingle, name);
}
