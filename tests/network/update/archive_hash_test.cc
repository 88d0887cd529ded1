// SPDX-License-Identifier: MIT
#include "network/update/archive_hash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/security/sha256.h"
#include "support/log_capture.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

// SHA-256 of "abc".
constexpr const char* kAbcHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// The same digest is given bare, in upper case with colons, and in spaced groups with a line
// break. All three must be accepted.
TEST(ArchiveHash, AcceptsTheDigitsWhateverTheirCaseOrSeparators) {
  testing::TemporaryFolder folder;
  const auto archive = folder.path() / "tarvexpos-linux-1.4.0.zip";
  std::ofstream(archive, std::ios::binary) << "abc";

  std::string upperWithColons;
  const std::string lower = kAbcHash;
  // Goes two digits at a time, so 64 digits become 32 pairs with 31 colons between them.
  for (std::size_t i = 0; i < lower.size(); i += 2) {
    if (i > 0) upperWithColons += ':';
    upperWithColons += static_cast<char>(std::toupper(lower[i]));
    upperWithColons += static_cast<char>(std::toupper(lower[i + 1]));
  }
  // The refused texts have no digits at all, 62 or 66 digits instead of 64, or the right length
  // with only the first digit changed.
  const std::vector<std::pair<std::string, bool>> cases = {
      {kAbcHash, true},
      {upperWithColons, true},
      {"  BA78 16BF 8F01 CFEA 4141 40DE 5DAE 2223 B003 61A3 9617 7A9C B410 FF61 F200 15AD\n", true},
      {"", false},
      {":: --", false},
      {std::string(kAbcHash).substr(0, 62), false},
      {std::string(kAbcHash) + "00", false},
      {"ca7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", false},
  };
  for (const auto& [expected, accepted] : cases) {
    EXPECT_EQ(verifySha256(archive, expected), accepted) << '"' << expected << '"';
  }
}

TEST(ArchiveHash, AMissingFileOrMismatchIsRefusedAndAMismatchLogged) {
  testing::TemporaryFolder folder;
  const auto archive = folder.path() / "a.zip";
  // The archive has not been written yet, so this is the missing file. The next line passes a
  // folder, which cannot be read as a file.
  EXPECT_FALSE(verifySha256(archive, kAbcHash));
  EXPECT_FALSE(verifySha256(folder.path(), kAbcHash));

  // One letter off but equally long, so only the digest can tell it from "abc".
  std::ofstream(archive, std::ios::binary) << "abd";
  testing::LogCapture log;
  EXPECT_FALSE(verifySha256(archive, kAbcHash));
  EXPECT_TRUE(log.contains(std::string("SHA-256 no coincide: esperado=") + kAbcHash + " actual="));
}

TEST(ArchiveHash, HashesFilesLargerThanOneReadChunk) {
  testing::TemporaryFolder folder;
  const auto archive = folder.path() / "big.zip";
  // The 7 extra bytes make the length odd, 3145735, so reading in even-sized chunks ends with a
  // partly filled one.
  const std::string content(3 * 1024 * 1024 + 7, 'a');
  std::ofstream(archive, std::ios::binary) << content;
  // An empty file and a file larger than the reader's chunk both hash as a whole.
  EXPECT_EQ(fileSha256(archive), sha256Hex(content));
  const auto empty = folder.path() / "empty.zip";
  std::ofstream(empty, std::ios::binary).flush();
  EXPECT_EQ(fileSha256(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace tarvex
