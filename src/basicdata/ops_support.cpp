/*
 * Shared helpers for the basic-data ops. readNumber trims and parses one field, returning no
 * refusal on success. readTexts keeps one column of each row read as text and passes a read
 * refusal up unchanged.
 */
#include "basicdata/ops_support.h"

#include "core/money.h"

namespace basicdata {

std::optional<Refusal> readNumber(const QString& text, const QString& caption, const QString& field,
                                  double* out) {
    if (parseNumber(text.trimmed(), out)) return std::nullopt;
    return Refusal{caption + tr("不是有效的数字！"), field, {}};
}

Outcome<QStringList> readTexts(Database& db, const QString& sql, const QString& field, const Params& params) {
    const auto rows = readList(db, sql, params);
    if (!rows) return rows.refusal();
    QStringList texts;
    for (const Row& r : rows.value())
        texts << r.value(field).toString();
    return texts;
}

} // namespace basicdata
