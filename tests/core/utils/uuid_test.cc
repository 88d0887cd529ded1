// SPDX-License-Identifier: MIT
#include "core/utils/uuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvex {
namespace {

const std::regex kVersionFour("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

int hexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The 16 bytes of a UUID text, as two numbers.
std::pair<std::uint64_t, std::uint64_t> bitsOf(const std::string& uuid) {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  int digits = 0;
  for (const char c : uuid) {
    if (c == '-') continue;
    std::uint64_t& half = digits++ < 16 ? high : low;
    half = half << 4 | static_cast<std::uint64_t>(hexDigit(c));
  }
  return {high, low};
}

// A million ids: each of the version-4 form (version nibble 4, variant bits
// 10, 36 lower-case characters), none twice, and every digit that is not the
// version's takes every value it may (a byte stuck at one value shows).
TEST(Uuid, AMillionVersionFourIdsNeverRepeat) {
  constexpr int kIds = 1'000'000;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> made;
  made.reserve(kIds);
  std::array<std::uint16_t, 36> digitsSeen{};
  for (int i = 0; i < kIds; ++i) {
    const std::string uuid = generateUuid();
    ASSERT_EQ(uuid.size(), 36u) << uuid;
    ASSERT_EQ(uuid[14], '4') << uuid;
    ASSERT_TRUE(uuid[19] == '8' || uuid[19] == '9' || uuid[19] == 'a' || uuid[19] == 'b') << uuid;
    if (i < 10'000) {
      ASSERT_TRUE(std::regex_match(uuid, kVersionFour)) << uuid;
      for (std::size_t at = 0; at < uuid.size(); ++at) {
        if (uuid[at] != '-') digitsSeen[at] |= static_cast<std::uint16_t>(1u << hexDigit(uuid[at]));
      }
    }
    made.push_back(bitsOf(uuid));
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end());
  for (std::size_t at = 0; at < digitsSeen.size(); ++at) {
    if (at == 8 || at == 13 || at == 18 || at == 23) continue;
    const std::uint16_t expected = at == 14 ? 1u << 4 : at == 19 ? 0x0F00 : 0xFFFF;
    EXPECT_EQ(digitsSeen[at], expected) << "digit " << at;
  }

  std::vector<std::string> fromThreads(4);
  std::vector<std::thread> threads;
  for (auto& out : fromThreads) threads.emplace_back([&out] { out = generateUuid(); });
  for (auto& thread : threads) thread.join();
  for (const auto& uuid : fromThreads) {
    EXPECT_FALSE(std::binary_search(made.begin(), made.end(), bitsOf(uuid))) << uuid;
  }
}

// Ids made at once carry nothing of the moment: a thousand of them, made in
// about a millisecond, share their first characters only as often as random
// digits do. Of their 499,500 pairs about 1.2e-4 share the first eight
// digits and about 7.6 the first four; ids that began with the time would
// all share them.
TEST(Uuid, IdsMadeAtOnceShareTheirStartOnlyByChance) {
  std::vector<std::string> made(1000);
  for (std::string& uuid : made) uuid = generateUuid();
  const auto pairsSharing = [&](std::size_t characters) {
    std::map<std::string, int> starts;
    for (const std::string& uuid : made) ++starts[uuid.substr(0, characters)];
    int pairs = 0;
    for (const auto& [start, count] : starts) pairs += count * (count - 1) / 2;
    return pairs;
  };
  EXPECT_LE(pairsSharing(8), 2);
  EXPECT_LE(pairsSharing(4), 40);
}

// A short form is an id's start; an id stored as a time-ordered (version-7)
// UUID, whose start is the moment it was made, is told by its random end.
TEST(Uuid, AShortFormTellsIdsApart) {
  const struct {
    std::string id;
    std::size_t characters;
    std::string shown;
  } cases[] = {
      {"6f1c2e3d-4b5a-4978-8a6b-5c4d3e2f1a0b", 8, "6f1c2e3d"},
      {"2ed6657d-e927-568b-95e1-2665a8aea6a2", 8, "2ed6657d"},
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8b", 8, "5e6f7a8b"},
      {"019B796D-D67B-7C1E-9A2B-3C4D5E6F7A8B", 8, "5E6F7A8B"},
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8b", 20, "3c4d5e6f7a8b"},
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8", 8, "019b796d"},   // one digit short: not a UUID
      {"019b796d_d67b-7c1e-9a2b-3c4d5e6f7a8b", 8, "019b796d"},  // no dash where one goes
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8g", 8, "019b796d"},
      {"0a1b2c3d4e5f60718293a4b5c6d7e8f9", 8, "0a1b2c3d"},       // made in SQL: 32 digits
      {"abc", 8, "abc"},
      {"", 8, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shortIdText(c.id, c.characters), c.shown) << c.id;

  const std::string a = generateUuid();
  EXPECT_EQ(shortIdText(a), a.substr(0, 8));
}

TEST(Uuid, AForkedChildDoesNotRepeatItsParent) {
  generateUuid();  // bytes are drawn and waiting in this thread's block
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string uuid = generateUuid();
    const bool written = write(pipeEnds[1], uuid.data(), uuid.size()) == static_cast<ssize_t>(uuid.size());
    _exit(written ? 0 : 1);
  }
  close(pipeEnds[1]);
  char buffer[36] = {};
  const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(got, 36);
  EXPECT_NE(std::string(buffer, 36), generateUuid());
}

TEST(Uuid, NameBasedIdsAreTheVersion5OnesOfTheStandard) {
  // RFC 4122's DNS namespace and the name used by every version-5 implementation's tests.
  EXPECT_EQ(nameBasedUuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8", "www.example.com"),
            "2ed6657d-e927-568b-95e1-2665a8aea6a2");
  EXPECT_EQ(nameBasedUuid("6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "www.example.com"),
            "2ed6657d-e927-568b-95e1-2665a8aea6a2");
  EXPECT_THROW(nameBasedUuid("not-a-uuid", "x"), std::invalid_argument);
  EXPECT_THROW(nameBasedUuid("6ba7b810-9dad-11d1-80b4-00c04fd430c", "x"), std::invalid_argument);
}

}  // namespace
}  // namespace tarvex
