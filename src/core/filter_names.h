#pragma once

#include <QStringList>

#include "platform/database.h"
#include "platform/outcome.h"

// The names the statistics filter boxes offer, in their entry order; a read error is a refusal.
Outcome<QStringList> filterSchemeNames(Database& db);   // offer schemes (fy_yhfsszb)
Outcome<QStringList> filterCategoryNames(Database& db); // goods and service categories (fy_splbszb)
Outcome<QStringList> filterLevelNames(Database& db);    // card levels (fy_zzszb), by name
Outcome<QStringList> filterEmployeeNames(Database& db); // employees (fy_ygb), by name
