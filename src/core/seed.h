#pragma once

#include <QString>

class Database;
class Clock;

struct SeedOptions {
    QString adminPasswordHash; // the factory password of "admin", hashed before the transaction
    bool demo = true;          // a few levels, goods, employees and cards to try every screen with
};

// Fills a new database: the system rows every operation relies on, the function catalogue of the
// menu and, on request, the demo data. Runs in one transaction.
void seedNewDatabase(Database& db, const Clock& clock, const SeedOptions& options);
