/*
 * Builds pinyin initials code point by code point: ASCII letters and digits pass through,
 * full-width forms are first shifted to ASCII, and Han characters go through ICU's Han-to-Latin
 * transliteration, keeping the first letter. One shared HanReader holds the transliterator and
 * caches each character's result. personNameInitials lets the surname table read a leading
 * surname, then treats the rest as ordinary text.
 */
#include "platform/pinyin.h"

#include "platform/surname_readings.h"

#include <QHash>

#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {

class HanReader {
  public:
    HanReader() {
        UErrorCode status = U_ZERO_ERROR;
        translit_.reset(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        // Without the transliterator every Han character yields no letter and is dropped, while
        // ASCII still passes through.
        if (U_FAILURE(status)) translit_.reset();
    }

    // The first letter of the character's reading, or a null character when it has none.
    QChar initial(char32_t cp) {
        auto it = cache_.constFind(cp);
        if (it != cache_.constEnd()) return *it;
        QChar result;
        if (translit_) {
            icu::UnicodeString s = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(&cp), 1);
            translit_->transliterate(s);
            for (int32_t i = 0; i < s.length(); ++i) {
                const UChar c = s.charAt(i);
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    result = QChar(c).toLower();
                    break;
                }
            }
        }
        // Misses are cached too, so a character without a reading is transliterated only once.
        cache_.insert(cp, result);
        return result;
    }

  private:
    std::unique_ptr<icu::Transliterator> translit_;
    QHash<char32_t, QChar> cache_;
};

HanReader& reader() {
    static HanReader r;
    return r;
}

bool isHan(char32_t cp) {
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x2FA1F);
}

bool isAsciiAlnum(char32_t cp) {
    return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

} // namespace

QString pinyinInitials(const QString& text) {
    QString out;
    for (char32_t cp : text.toUcs4()) {
        // The block U+FF01..U+FF5E sits 0xFEE0 above ASCII 0x21..0x7E, so full-width Ａ (0xFF21)
        // becomes 'A' (0x41).
        if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0; // full-width forms to ASCII
        if (isAsciiAlnum(cp)) {
            out.append(QChar(static_cast<char16_t>(cp)));
        } else if (isHan(cp)) {
            const QChar c = reader().initial(cp);
            if (!c.isNull()) out.append(c);
        }
    }
    return out;
}

QString personNameInitials(const QString& name) {
    QStringView rest(name);
    while (!rest.isEmpty() && rest.front().isSpace())
        rest = rest.sliced(1);
    const SurnameReading surname = leadingSurnameReading(rest);
    // With no surname match the whole name is read as plain text; its leading spaces are dropped
    // there anyway.
    if (surname.length == 0) return pinyinInitials(name);
    return surname.initials + pinyinInitials(rest.sliced(surname.length).toString());
}
