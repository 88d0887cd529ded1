// SPDX-License-Identifier: MIT
#include "network/update/manifest_signature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/argument_error.h"
#include "core/l10n/app_localizations.h"
#include "support/file_contents.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

// Generates Ed25519 keys as the tests run and checks that a manifest's bytes are accepted only
// together with the matching key's signature over them. TestReleaseKey plays the publisher: it
// signs, and it hands out its public half as hex, from which a ManifestSignatureVerifier is built.
// signatureRefusal turns the verifier's answer into text, so one table can hold acceptance and
// both kinds of refusal. Another test signs through the openssl command line, which shows that
// detached signatures made outside this code are accepted too.
constexpr std::string_view kSignedManifest =
    R"({"latestVersion": "1.4.0", "downloadUrls": {"linux": "https://updates.example/a.zip"}, "sha256": {"linux": "ab"}})";

// A stateless deleter type, so the unique_ptr can be built from the key pointer alone.
struct TestKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

/// A release key made for the test; no key of the product is ever checked in.
class TestReleaseKey {
 public:
  TestReleaseKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

  // Turns the 32 raw key bytes into 64 lowercase digits, the form the verifier's constructor
  // takes.
  std::string publicKeyHex() const {
    unsigned char raw[32];
    std::size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
      // The high half of the byte goes first: 0xA3 gives index 10, 'a', then index 3, '3'.
      hex += kDigits[raw[i] >> 4];
      hex += kDigits[raw[i] & 0x0F];
    }
    return hex;
  }

  std::string sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // Ed25519 hashes internally, so the digest argument must stay null; naming one makes the
    // initialisation fail.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
    // The length goes in as the buffer's capacity and comes back as the bytes written, 64 for
    // Ed25519. The message is passed in one call because this algorithm has no incremental
    // signing.
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    signature.resize(length);
    return signature;
  }

  // Writes the key unencrypted, so the openssl tool asks for no passphrase. The file is closed on
  // return, which flushes it before the tool reads it.
  void writePrivatePem(const std::filesystem::path& file) const {
    std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "w"), &std::fclose);
    PEM_write_PrivateKey(out.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr);
  }

 private:
  std::unique_ptr<EVP_PKEY, TestKeyFree> key_;
};

// Returns "accepted" or the refusal's message. Other exception types pass through and fail the
// test.
std::string signatureRefusal(const ManifestSignatureVerifier& verifier, std::string_view body,
                             std::string_view signature) {
  try {
    verifier.verify(body, signature);
    return "accepted";
  } catch (const ManifestSignatureError& error) {
    return error.what();
  }
}

TEST(ManifestSignature, AcceptsOnlyTheReleaseKeysSignatureOfTheExactBytes) {
  const TestReleaseKey releaseKey;
  const TestReleaseKey otherKey;
  const ManifestSignatureVerifier verifier(releaseKey.publicKeyHex());
  const std::string signature = releaseKey.sign(kSignedManifest);
  const std::string unsigned_ = std::string(currentL10n()->updateManifestUnsigned());
  const std::string invalid = std::string(currentL10n()->updateManifestSignatureInvalid());

  std::string tamperedBody(kSignedManifest);
  // Swaps five characters for five, so the body keeps its length and stays valid JSON; just one
  // byte differs.
  tamperedBody.replace(tamperedBody.find("1.4.0"), 5, "9.4.0");
  std::string flipped = signature;
  // XOR with 1 is certain to change the byte, whatever the random key produced.
  flipped[10] = static_cast<char>(flipped[10] ^ 0x01);

  struct Case {
    std::string name;
    std::string body;
    std::string signature;
    std::string outcome;
  };
  // Only the empty signature expects the "unsigned" message. One of the wrong length, 63 or 15
  // bytes, counts as invalid, just like a 64-byte one that doesn't match.
  const std::vector<Case> cases = {
      {"signed", std::string(kSignedManifest), signature, "accepted"},
      {"no signature", std::string(kSignedManifest), "", unsigned_},
      {"tampered manifest", tamperedBody, signature, invalid},
      {"trailing byte added", std::string(kSignedManifest) + "\n", signature, invalid},
      {"flipped signature bit", std::string(kSignedManifest), flipped, invalid},
      {"another key's signature", std::string(kSignedManifest), otherKey.sign(kSignedManifest), invalid},
      {"truncated signature", std::string(kSignedManifest), signature.substr(0, 63), invalid},
      {"signature as text", std::string(kSignedManifest), "not a signature", invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(signatureRefusal(verifier, c.body, c.signature), c.outcome) << c.name;
  // If both messages read the same, the table could not tell a missing signature from a wrong one.
  EXPECT_NE(unsigned_, invalid);
}

TEST(ManifestSignature, PublicKeyMustBeThirtyTwoHexBytes) {
  const std::string key = TestReleaseKey().publicKeyHex();
  std::string withColons;
  // Puts a colon before each pair but the first, so "9f86" becomes "9f:86".
  for (std::size_t i = 0; i < key.size(); i += 2) withColons += (i ? ":" : "") + key.substr(i, 2);
  EXPECT_NO_THROW(ManifestSignatureVerifier{withColons});
  // In order: empty, 31 bytes, 33 bytes, then two of the right length with digits that are not
  // hex.
  for (const std::string& bad : {std::string(), key.substr(2), key + "00", "zz" + key.substr(2), std::string(64, 'g')}) {
    EXPECT_THROW(ManifestSignatureVerifier{bad}, ArgumentError) << bad;
  }
}

TEST(ManifestSignature, AcceptsASignatureMadeWithTheOpensslTool) {
  if (std::system("command -v openssl > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl tool";
  testing::TemporaryFolder folder;
  const TestReleaseKey releaseKey;
  releaseKey.writePrivatePem(folder.path() / "release.pem");
  // The temporary stream closes at the end of this statement, so the whole manifest is on disk
  // before the tool runs. Binary mode keeps the bytes exactly as they will be verified.
  std::ofstream(folder.path() / "version.json", std::ios::binary) << kSignedManifest;
  // -rawin makes the tool sign the file's content instead of taking it for a ready digest. The
  // quotes keep a path with spaces as one shell argument.
  const std::string command = "openssl pkeyutl -sign -rawin -inkey '" + (folder.path() / "release.pem").string() +
                              "' -in '" + (folder.path() / "version.json").string() + "' -out '" +
                              (folder.path() / "version.json.sig").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string signature = testing::readFile(folder.path() / "version.json.sig");

  EXPECT_EQ(signatureRefusal(ManifestSignatureVerifier(releaseKey.publicKeyHex()), kSignedManifest, signature),
            "accepted");
}

TEST(ManifestSignature, SignatureIsServedBesideTheManifest) {
  EXPECT_EQ(manifestSignatureUrl("https://updates.example/tarvexpos/version.json"),
            "https://updates.example/tarvexpos/version.json.sig");
}

}  // namespace
}  // namespace tarvex
