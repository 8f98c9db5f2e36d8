/*
 * Checks that hashPassword gives a value looksHashed accepts, unlike the password itself, which
 * verifyPassword matches only against the identical password text, empty included.
 */
#include "platform/password_hash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, VerifiesOnlyTheSamePassword) {
    const QString h = hashPassword("007");
    EXPECT_TRUE(looksHashed(h));
    EXPECT_NE(h, "007");
    EXPECT_TRUE(verifyPassword(h, "007"));
    EXPECT_FALSE(verifyPassword(h, "7")); // passwords compare as text
    EXPECT_FALSE(verifyPassword(h, ""));
}

TEST(PasswordHash, ClearTextStoredValueNeverVerifies) {
    // A stored value that is not a hash fails, even when it equals the entered password.
    EXPECT_FALSE(verifyPassword("1234", "1234"));
    EXPECT_FALSE(verifyPassword("", ""));
}

TEST(PasswordHash, EmptyPasswordHashesToo) {
    const QString h = hashPassword("");
    EXPECT_TRUE(verifyPassword(h, ""));
    EXPECT_FALSE(verifyPassword(h, "0"));
}
