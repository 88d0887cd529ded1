// SPDX-License-Identifier: MIT
// The server's TLS identity: made once with a private key file only its
// owner can read, then reused; a broken pair is made anew.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "network/server/transport/server_certificate.h"
#include "network/sync/certificate_fingerprint.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(ServerCertificateTest, IsMadeOnceWithAnOwnerOnlyKeyAndReusedOnLaterStarts) {
  testing::TemporaryFolder folder;
  const auto data = folder.path() / "app";
  const ::mode_t previousMask = ::umask(0);  // even a permissive umask leaves the key private
  const ServerCertificate first = ServerCertificate::loadOrCreate(data, "Caja 1");
  ::umask(previousMask);

  EXPECT_NE(first.tlsCertificate(), nullptr);
  EXPECT_EQ(modeOf(data / ServerCertificate::kKeyFile), 0600u);
  EXPECT_TRUE(std::regex_match(first.fingerprint(), std::regex("([0-9A-F]{2}:){31}[0-9A-F]{2}"))) << first.fingerprint();

  const ServerCertificate again = ServerCertificate::loadOrCreate(data, "Caja 1");
  EXPECT_EQ(again.fingerprint(), first.fingerprint());
  EXPECT_EQ(certificateFingerprint(again.tlsCertificate()), first.fingerprint());
}

TEST(ServerCertificateTest, ABrokenPairIsReplacedByANewOne) {
  testing::TemporaryFolder folder;
  const std::string before = ServerCertificate::loadOrCreate(folder.path(), "Caja").fingerprint();
  std::ofstream(folder.path() / ServerCertificate::kKeyFile, std::ios::trunc) << "not a key";

  const ServerCertificate replaced = ServerCertificate::loadOrCreate(folder.path(), "Caja");
  EXPECT_NE(replaced.fingerprint(), before);
  EXPECT_EQ(modeOf(folder.path() / ServerCertificate::kKeyFile), 0600u);
}

}  // namespace
}  // namespace tarvex
