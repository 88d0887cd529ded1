// SPDX-License-Identifier: MIT
#include "core/utils/uuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarvex {
namespace {

TEST(Uuid, VersionFourTextsNeverRepeat) {
  // More than one block of drawn bytes, so that refills are covered.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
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
