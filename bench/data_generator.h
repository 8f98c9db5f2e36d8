#pragma once

class Database;
class Clock;

// Fills a database with a shop's worth of history: `cards` members, each with deposits and
// consumption summaries over the last year, in one transaction.
void generateShop(Database& db, const Clock& clock, int cards, int depositsPerCard, int consumptionsPerCard);
