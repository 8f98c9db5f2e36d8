#pragma once

#include <QString>

class Database;
class Clock;

// Fills a database with a shop's worth of history over the last year: `cards` members, each with
// `depositsPerCard` deposits (deposit and payment records) and `consumptionsPerCard` consumptions
// (summary, payment record and `linesPerConsumption` lines each). Statements are prepared once,
// so the 200,000-member shop takes about a minute.
void generateShop(Database& db, const Clock& clock, int cards, int depositsPerCard, int consumptionsPerCard,
                  int linesPerConsumption = 2);

// A generated shop kept under the temporary folder and reused by later runs: the path of a file
// holding `cards` members with the history above (made on first use).
QString cachedShopFile(const Clock& clock, int cards, int depositsPerCard, int consumptionsPerCard,
                       int linesPerConsumption = 2);
