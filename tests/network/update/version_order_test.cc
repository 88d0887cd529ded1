// SPDX-License-Identifier: MIT
#include "network/update/version_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

// Checks how version strings are ordered and which of them pass the stricter installable pattern,
// each from a table of cases. The ordering table runs every row in both directions, so a row
// proves its mirror as well. The helper reduces a comparison to -1, 0 or 1, since the table fixes
// the direction of a difference and not its size: 7 becomes 1 and -3 becomes -1.
int sign(int value) { return (value > 0) - (value < 0); }

struct VersionPair {
  std::string a;
  std::string b;
  int order;  // sign of compareVersions(a, b)
};

TEST(VersionOrder, OrdersCoresPreReleasesAndIgnoresBuildMetadata) {
  const std::vector<VersionPair> cases = {
      {"1.2.10", "1.2.9", 1},
      {"1.10.0", "1.9.9", 1},
      {"2.0.0", "1.99.99", 1},
      {"1.3", "1.3.0", 0},
      {"1", "1.0.0", 0},
      {"", "0.0.0", 0},
      {"1.2.3.4", "1.2.3", 0},
      {"1.0.0", "1.0.0-beta", 1},
      {"1.0.0-beta", "1.0.0", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-beta", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1-fix", "1.0.0-rc.1", 1},  // a "-" inside the pre-release is part of it
      {"1.0.0+5", "1.0.0+7", 0},
      {"2.0.0-rc.1+build.5", "2.0.0-rc.1", 0},
      {"1.0.0", "v1.2.3", 1},  // "v1" counts as 0
      {"v1.2.3", "0.2.3", 0},
      {"1.x.5", "1.0.5", 0},
      {"99999999999999999999999.1.0", "0.1.0", 0},  // too large to read: 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compareVersions(c.a, c.b)), c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign: 1.2.9 against 1.2.10 gives -1, and a row with
    // order 0 stays 0.
    EXPECT_EQ(sign(compareVersions(c.b, c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

TEST(VersionOrder, InstallablePatternAcceptsOnlyFullVersionsWithOneSuffix) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1.4.0", true},          {"1.4.0-beta.2", true}, {"1.4.0+15", true},
      {"10.20.30-rc_1", true},  {"1.4", false},         {"v1.4.0", false},
      {"1.4.0-beta+15", false}, {"1.4.0-", false},      {"1.4.0 ", false},
      {"1.4.0-../x", false},    {"1.4.0-a/b", false},   {"", false},
      {"1..4.0", false},        {"1.4.0.1", false},     {"1.4.0-é", false},
  };
  for (const auto& [version, installable] : cases) {
    // The quotes make the empty string and the trailing space of "1.4.0 " visible in a failure
    // message.
    EXPECT_EQ(isInstallableVersion(version), installable) << '"' << version << '"';
  }
}

}  // namespace
}  // namespace tarvex
