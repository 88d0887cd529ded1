// SPDX-License-Identifier: MIT
// The stored password forms: what hash writes, what verify accepts, and that
// every malformed text is a plain false.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/security/password_hasher.h"

namespace tarvex {
namespace {

bool isLowerHex(const std::string& text) {
  return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(PasswordHasherTest, Pbkdf2MatchesTheKnownHmacSha256Vectors) {
  // PBKDF2-HMAC-SHA256, password "password", salt "salt", 32-byte key.
  EXPECT_EQ(PasswordHasher::computePbkdf2("salt", "password", 1),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  EXPECT_EQ(PasswordHasher::computePbkdf2("salt", "password", 4096),
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
  // The stored iteration count is the one used, so other counts verify too.
  EXPECT_TRUE(PasswordHasher::verify(
      "password", "pbkdf2:2:salt:ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"));
  EXPECT_FALSE(PasswordHasher::verify(
      "Password", "pbkdf2:2:salt:ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"));
}

TEST(PasswordHasherTest, HashWritesTheFixedFormWithAFreshSaltAndVerifiesOnlyItsPassword) {
  const std::string first = PasswordHasher::hash("clave ñandú");
  const std::string second = PasswordHasher::hash("clave ñandú");
  ASSERT_EQ(first.size(), 143u);
  EXPECT_EQ(first.substr(0, 14), "pbkdf2:100000:");
  EXPECT_EQ(first[78], ':');
  const std::string salt = first.substr(14, 64);
  const std::string key = first.substr(79);
  EXPECT_TRUE(isLowerHex(salt)) << salt;
  EXPECT_TRUE(isLowerHex(key)) << key;
  // The PBKDF2 salt is the salt's hex text itself.
  EXPECT_EQ(key, PasswordHasher::computePbkdf2(salt, "clave ñandú", 100000));
  EXPECT_NE(first, second);

  EXPECT_TRUE(PasswordHasher::verify("clave ñandú", first));
  EXPECT_TRUE(PasswordHasher::verify("clave ñandú", second));
  EXPECT_FALSE(PasswordHasher::verify("clave nandu", first));
  EXPECT_FALSE(PasswordHasher::verify("", first));
  EXPECT_FALSE(PasswordHasher::isPlaintext(first));
}

TEST(PasswordHasherTest, TheOlderSha256FormIsTheDigestOfSaltThenPassword) {
  // SHA-256("abc"): salt "a", password "bc".
  const std::string stored = "sha256:a:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_TRUE(PasswordHasher::verify("bc", stored));
  EXPECT_FALSE(PasswordHasher::verify("abc", stored));
  EXPECT_EQ(PasswordHasher::computeSha256("a", "bc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(PasswordHasherTest, MalformedStoredTextsAreFalseWithoutThrowing) {
  const std::string key = "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b";
  const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  ASSERT_TRUE(PasswordHasher::verify("password", "pbkdf2:1:salt:" + key));
  const std::vector<std::string> malformed = {
      "",
      "password",                                  // a clear password is never accepted
      "pbkdf2:",
      "pbkdf2:1:salt",                             // three fields
      "pbkdf2:1:salt:" + key + ":",                // five fields
      "pbkdf2:0:salt:" + key,                      // count not above 0
      "pbkdf2:-1:salt:" + key,
      "pbkdf2:one:salt:" + key,
      "pbkdf2::salt:" + key,
      "pbkdf2:99999999999:salt:" + key,            // beyond any count that can run
      "pbkdf2:1000001:salt:" + key,                // above the highest count accepted
      "pbkdf2:1:salt:" + key.substr(0, 63),        // digest of another length
      "pbkdf2:1:salt:",
      "PBKDF2:1:salt:" + key,                      // the tag is case-sensitive
      "pbkdf2:1:salt:120FB6CFFCF8B32C43E7225256C4F837A86548C92CCC35480805987CB70BE17B",  // exact digits only
      "sha256:a",
      "sha256:a:b:" + digest,
      "sha256:a:",
      "md5:a:" + digest,
  };
  for (const std::string& stored : malformed) {
    EXPECT_FALSE(PasswordHasher::verify("password", stored)) << stored;
    EXPECT_FALSE(PasswordHasher::verify("bc", stored)) << stored;
  }
}

TEST(PasswordHasherTest, PlaintextIsAnythingWithoutOneOfTheTwoTags) {
  struct Case {
    std::string stored;
    bool plaintext;
  };
  const Case cases[] = {
      {"", true},           {"secreto", true},       {"pbkdf2", true},          {"PBKDF2:1:a:b", true},
      {" pbkdf2:1:a:b", true}, {"pbkdf2:", false},   {"pbkdf2:anything", false}, {"sha256:", false},
      {"sha256:x:y", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordHasher::isPlaintext(c.stored), c.plaintext) << c.stored;
}

TEST(PasswordHasherTest, OnlyTheOlderFormNeedsARehash) {
  EXPECT_TRUE(PasswordHasher::needsRehash("sha256:a:b"));
  EXPECT_FALSE(PasswordHasher::needsRehash(PasswordHasher::hash("x")));
  EXPECT_FALSE(PasswordHasher::needsRehash("SHA256:a:b"));
  EXPECT_FALSE(PasswordHasher::needsRehash(""));
}

}  // namespace
}  // namespace tarvex
