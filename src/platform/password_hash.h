#pragma once

#include <QString>

// Argon2id hashes for stored passwords (operators and members). A stored value that is not a
// hash never verifies, so a clear-text password left in a database cannot be used to log in.
QString hashPassword(const QString& plain);
bool verifyPassword(const QString& stored, const QString& plain);
bool looksHashed(const QString& stored);
