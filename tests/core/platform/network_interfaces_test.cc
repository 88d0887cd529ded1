// SPDX-License-Identifier: MIT
#include "core/platform/network_interfaces.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex {
namespace {

// Checks rules that hold for whatever IPv4 addresses the machine has: a named interface, three
// dots, and flags that agree with the address; with no addresses the loop checks nothing.
TEST(Ipv4InterfaceAddresses, AreDottedAndFlaggedByTheirAddress) {
  for (const Ipv4InterfaceAddress& entry : listIpv4InterfaceAddresses()) {
    EXPECT_FALSE(entry.interfaceName.empty());
    EXPECT_EQ(std::count(entry.address.begin(), entry.address.end(), '.'), 3) << entry.address;
    // Tested in one direction only, unlike linkLocal below, which must match its prefix both ways.
    if (entry.address.starts_with("127.")) { EXPECT_TRUE(entry.loopback) << entry.address; }
    EXPECT_EQ(entry.linkLocal, entry.address.starts_with("169.254.")) << entry.address;
  }
}

}  // namespace
}  // namespace tarvex
