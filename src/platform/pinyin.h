#pragma once

#include <QString>

// Pinyin initials of a name, for the `pyzjh` look-up columns: each Chinese character becomes the
// lower-case first letter of its reading, full-width letters and digits become ASCII, ASCII
// letters and digits stay as they are (case kept), everything else is dropped.
QString pinyinInitials(const QString& text);
