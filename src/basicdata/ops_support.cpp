#include "basicdata/ops_support.h"

#include "core/money.h"

namespace basicdata {

std::optional<Refusal> readNumber(const QString& text, const QString& caption, const QString& field,
                                  double* out) {
    if (parseNumber(text.trimmed(), out)) return std::nullopt;
    return Refusal{caption + tr("不是有效的数字！"), field, {}};
}

} // namespace basicdata
