/*
 * Hashes and checks passwords in libsodium's Argon2id string format, which carries its salt and
 * cost settings inside the stored text. The library is initialised once, by whichever function
 * runs first.
 */
#include "platform/password_hash.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

// call_once makes concurrent first calls initialise once; if sodium_init fails the exception
// propagates, and since call_once then leaves the flag unset, the next call tries again.
static void ensureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    });
}

// Interactive limits: a log-in stays well under a second on the counter PC.
QString hashPassword(const QString& plain) {
    ensureSodium();
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return QString::fromLatin1(out);
}

bool looksHashed(const QString& stored) {
    return stored.startsWith("$argon2id$");
}

bool verifyPassword(const QString& stored, const QString& plain) {
    ensureSodium();
    if (!looksHashed(stored)) return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray p = plain.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(),
                                    static_cast<unsigned long long>(p.size())) == 0;
}
