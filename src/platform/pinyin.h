#pragma once

#include <QString>

// Pinyin initials of a name, for the `pyzjh` look-up columns: each Chinese character becomes the
// lower-case first letter of its reading, full-width letters and digits become ASCII, ASCII
// letters and digits stay as they are (case kept), everything else is dropped. For goods,
// services, events: any text that is not a person's name.
QString pinyinInitials(const QString& text);

// Pinyin initials of a person's name (members, employees): as pinyinInitials, except that a
// leading surname with a reading of its own as a surname takes that reading, so 曾丽 gives "zl"
// and 单军 "sj", and the compound surnames 尉迟, 万俟 and 澹台 give "yc", "mq" and "tt".
QString personNameInitials(const QString& name);
