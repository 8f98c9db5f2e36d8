#pragma once

#include <QString>

#include "platform/report.h"

struct Session;

// Where a voucher's heading stands: the shop's name once above the first page, or the shop's
// name and the voucher's own name at the top of every page.
enum class VoucherHeading { ShopOnce, ShopAndNameEachPage };

// A printed voucher handed to the member: a B5 portrait sheet at the shop's receipt margin,
// named `name` on the printer and headed as `heading` says.
ReportDocument voucherDocument(const Session& session, const QString& name, VoucherHeading heading);

// The shop's phone, address and extra line closing a voucher.
void addShopFooter(ReportDocument& doc, const Session& session);
