// SPDX-License-Identifier: MIT
#include "core/utils/uuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/manual_clock.h"

namespace tarvex {
namespace {

const std::regex kVersionSeven("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST(Uuid, VersionSevenTextsNeverRepeat) {
  // More than one block of drawn bytes, so that refills are covered.
  const std::regex& form = kVersionSeven;
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string uuid = generateUuid();
    ASSERT_TRUE(std::regex_match(uuid, form)) << uuid;
    ASSERT_TRUE(seen.insert(uuid).second) << uuid;
  }
  std::vector<std::string> fromThreads(4);
  std::vector<std::thread> threads;
  for (auto& out : fromThreads) threads.emplace_back([&out] { out = generateUuid(); });
  for (auto& thread : threads) thread.join();
  for (const auto& uuid : fromThreads) EXPECT_TRUE(seen.insert(uuid).second) << uuid;
}

// The first twelve digits of the text are the clock's milliseconds since the
// epoch: ids of a later millisecond sort after, ids of one millisecond still
// differ, and a clock set before the epoch gives the epoch's.
TEST(Uuid, TimeOrderedIdsFollowTheClock) {
  using std::chrono::milliseconds;
  auto clock = std::make_shared<testing::ManualClock>(Clock::TimePoint(milliseconds(1767268800123)));
  const std::string first = generateUuid(*clock);
  EXPECT_TRUE(std::regex_match(first, kVersionSeven)) << first;
  EXPECT_EQ(first.substr(0, 13), "019b796d-d67b") << first;  // 1767268800123 = 0x019b796dd67b

  std::vector<std::string> made{first};
  std::set<std::string> oneMillisecond{first};
  for (int i = 0; i < 200; ++i) {
    const std::string again = generateUuid(*clock);
    EXPECT_EQ(again.substr(0, 13), first.substr(0, 13));
    EXPECT_TRUE(oneMillisecond.insert(again).second) << again;
  }
  for (const auto step : {milliseconds(1), milliseconds(999), milliseconds(86'400'000), milliseconds(1LL << 40)}) {
    clock->advance(step);
    made.push_back(generateUuid(*clock));
  }
  EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
  EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end());

  clock->set(Clock::TimePoint(milliseconds(-5)));
  const std::string beforeEpoch = generateUuid(*clock);
  EXPECT_TRUE(std::regex_match(beforeEpoch, kVersionSeven)) << beforeEpoch;
  EXPECT_EQ(beforeEpoch.substr(0, 13), "00000000-0000") << beforeEpoch;

  // Without a clock: the system's, so a new id sorts after one of a moment ago.
  const std::string momentAgo = generateUuid(testing::ManualClock(std::chrono::system_clock::now() - milliseconds(5)));
  EXPECT_GT(generateUuid(), momentAgo);
}

// Time-ordered ids of one minute share their first eight digits: they are
// told apart by their random end. Other ids keep the start they were shown by.
TEST(Uuid, AShortFormTellsIdsOfOneMomentApart) {
  const struct {
    std::string id;
    std::size_t characters;
    std::string shown;
  } cases[] = {
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8b", 8, "5e6f7a8b"},
      {"019B796D-D67B-7C1E-9A2B-3C4D5E6F7A8B", 8, "5E6F7A8B"},
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8b", 20, "3c4d5e6f7a8b"},
      {"6f1c2e3d-4b5a-4978-8a6b-5c4d3e2f1a0b", 8, "6f1c2e3d"},
      {"2ed6657d-e927-568b-95e1-2665a8aea6a2", 8, "2ed6657d"},
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8", 8, "019b796d"},   // one digit short: not a UUID
      {"019b796d_d67b-7c1e-9a2b-3c4d5e6f7a8b", 8, "019b796d"},  // no dash where one goes
      {"019b796d-d67b-7c1e-9a2b-3c4d5e6f7a8g", 8, "019b796d"},
      {"abc", 8, "abc"},
      {"", 8, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shortIdText(c.id, c.characters), c.shown) << c.id;

  testing::ManualClock clock;
  const std::string a = generateUuid(clock);
  const std::string b = generateUuid(clock);
  EXPECT_EQ(a.substr(0, 8), b.substr(0, 8));
  EXPECT_EQ(shortIdText(a), a.substr(28));
  EXPECT_NE(shortIdText(a), shortIdText(b));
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
