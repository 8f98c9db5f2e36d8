#pragma once

// Opens the message of a case skipped because it means something on one store only (copies of the
// SQLite file, SQLite's query plans). Such a skip is by design and does not mark the run as skipped.
inline constexpr char kOneStoreOnly[] = "[one store only] ";
