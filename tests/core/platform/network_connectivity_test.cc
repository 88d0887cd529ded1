// SPDX-License-Identifier: MIT
// Connection kinds read from an interface folder tree laid out as the
// kernel's /sys/class/net, and the stream of changes over GIO's monitor,
// whose "network-changed" the test emits itself.
#include "core/platform/network_connectivity.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

/// One interface folder: its type, operational state and flags, its uevent
/// device type and the entries that mark it (`marks`: folders or files).
struct FakeInterface {
  std::string name{};
  int type = 1;
  // The defaults describe an interface that counts as up, so a test case names only the fields in
  // which it differs.
  std::string operstate = "up";
  std::string flags = "0x1003";
  std::string devtype{};
  std::vector<std::string> marks{};
};

// Gives each test its own interface tree under a temporary folder. Tests change the tree with add
// and remove and hand root() to the code under test, so the interfaces of the machine running the
// tests have no influence.
class NetworkConnectivityTest : public ::testing::Test {
 protected:
  // Only a path: the folder appears with the first add or when a test creates it.
  fs::path root() const { return folder.path() / "net"; }

  void add(const FakeInterface& interface) {
    const fs::path dir = root() / interface.name;
    fs::create_directories(dir);
    write(dir / "type", std::to_string(interface.type));
    write(dir / "operstate", interface.operstate);
    write(dir / "flags", interface.flags);
    // For wlp2s0 with device type wlan this writes two lines, INTERFACE=wlp2s0 and DEVTYPE=wlan;
    // without a device type only the first is written.
    write(dir / "uevent", "INTERFACE=" + interface.name + (interface.devtype.empty() ? "" : "\nDEVTYPE=" + interface.devtype));
    for (const std::string& mark : interface.marks) {
      // This mark is a file with content, while the other marks are folders whose presence alone
      // matters.
      if (mark == "tun_flags") {
        write(dir / mark, "0x1001");
      } else {
        fs::create_directories(dir / mark);
      }
    }
  }
  void remove(const std::string& name) { fs::remove_all(root() / name); }

  // Adds the newline that ends a sysfs attribute, so the code under test has to cope with it when
  // it compares or parses the text.
  static void write(const fs::path& file, const std::string& text) { testing::writeFile(file, text + "\n"); }

  testing::TemporaryFolder folder;
};

// Keeps the order of the kinds, so comparisons of the resulting texts check order as well as
// content.
std::vector<std::string> names(const ConnectionKinds& kinds) {
  std::vector<std::string> out;
  for (ConnectionKind kind : kinds) out.emplace_back(nameOf(kind));
  return out;
}

TEST_F(NetworkConnectivityTest, EachInterfaceIsNamedByWhatTheKernelSaysOfIt) {
  struct Case {
    FakeInterface interface;
    ConnectionKind kind;
  };
  // Several rows differ in one clue. A device entry alone makes enp3s0 ethernet, but usb0 has the
  // same entry and becomes mobile through its device type. wlan1 is wifi by phy80211 alone, and
  // tap0 is vpn by tun_flags alone although its type is the default. veth9 has no clue at all and
  // falls to other.
  const std::vector<Case> cases = {
      {{.name = "lo", .type = 772, .operstate = "unknown", .flags = "0x9"}, ConnectionKind::none},
      {{.name = "wlp2s0", .devtype = "wlan", .marks = {"wireless", "phy80211", "device"}}, ConnectionKind::wifi},
      {{.name = "wlan1", .marks = {"phy80211"}}, ConnectionKind::wifi},
      {{.name = "enp3s0", .marks = {"device"}}, ConnectionKind::ethernet},
      {{.name = "wwan0", .type = 519, .devtype = "wwan", .marks = {"device"}}, ConnectionKind::mobile},
      {{.name = "usb0", .devtype = "wwan", .marks = {"device"}}, ConnectionKind::mobile},
      {{.name = "bnep0", .devtype = "bluetooth", .marks = {"device"}}, ConnectionKind::bluetooth},
      {{.name = "tun0", .type = 65534, .operstate = "unknown", .marks = {"tun_flags"}}, ConnectionKind::vpn},
      {{.name = "tap0", .marks = {"tun_flags"}}, ConnectionKind::vpn},
      {{.name = "wg0", .type = 65534, .operstate = "unknown", .devtype = "wireguard"}, ConnectionKind::vpn},
      {{.name = "gre1", .type = 778}, ConnectionKind::vpn},
      {{.name = "br0", .devtype = "bridge"}, ConnectionKind::other},
      {{.name = "veth9", .operstate = "up"}, ConnectionKind::other},
      {{.name = "ppp0", .type = 512, .operstate = "unknown"}, ConnectionKind::other},
  };
  for (const Case& entry : cases) {
    // Interfaces pile up in one tree, so the check after the loop sees all fourteen together.
    add(entry.interface);
    EXPECT_EQ(interfaceKind(root() / entry.interface.name), entry.kind) << entry.interface.name;
  }
  // Fourteen interfaces shrink to six names: kinds that occur more than once are listed once, the
  // none of lo is left out, and the order is that of the kinds, not of the folders.
  EXPECT_EQ(names(connectionKindsIn(root(), true)),
            (std::vector<std::string>{"wifi", "ethernet", "mobile", "bluetooth", "vpn", "other"}));
}

TEST_F(NetworkConnectivityTest, OnlyInterfacesThatAreUpCountAndAnUnreachableNetworkIsNone) {
  add({.name = "lo", .type = 772, .operstate = "unknown", .flags = "0x9"});
  EXPECT_EQ(names(connectionKindsIn(root(), true)), std::vector<std::string>{"other"});  // reachable over something
  add({.name = "wlan0", .operstate = "dormant", .marks = {"wireless"}});                  // not associated
  add({.name = "eth0", .operstate = "down", .marks = {"device"}});
  add({.name = "tun0", .type = 65534, .operstate = "unknown", .flags = "0x1090", .marks = {"tun_flags"}});  // not up
  EXPECT_EQ(names(connectionKindsIn(root(), true)), std::vector<std::string>{"other"});
  // The first ordinary interface that is up replaces the fallback: the list changes from other to
  // ethernet instead of holding both.
  add({.name = "eth1", .marks = {"device"}});
  EXPECT_EQ(names(connectionKindsIn(root(), true)), std::vector<std::string>{"ethernet"});
  // The reachability argument outweighs the tree: eth1 is still up, yet the answer is none.
  EXPECT_EQ(names(connectionKindsIn(root(), false)), std::vector<std::string>{"none"});
  // A folder that does not exist counts as one without interfaces and does not throw.
  EXPECT_EQ(names(connectionKindsIn(folder.path() / "missing", true)), std::vector<std::string>{"other"});
}

TEST_F(NetworkConnectivityTest, TheMonitorsChangesBecomeListsOfKindsAndRepeatsAreDropped) {
  // The tree is empty when the source is made, and no list is expected before the first signal.
  fs::create_directories(root());
  // GLib keeps ownership of the default monitor, so the test must not unref it.
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  const auto source = networkConnectivityOver(monitor, root());
  std::vector<std::vector<std::string>> seen;
  Subscription listening = source->changes().listen([&](const ConnectionKinds& kinds) { seen.push_back(names(kinds)); });
  std::vector<std::vector<std::string>> second;
  Subscription alsoListening =
      source->changes().listen([&](const ConnectionKinds& kinds) { second.push_back(names(kinds)); });

  add({.name = "wlan0", .marks = {"wireless"}});
  // Emitting a signal calls its handlers before returning, so seen is up to date without running a
  // main loop. The last argument is the availability that the signal carries.
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  g_signal_emit_by_name(monitor, "network-changed", TRUE);  // nothing changed
  add({.name = "eth0", .marks = {"device"}});
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  remove("wlan0");
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  alsoListening.cancel();
  // eth0 is still in the tree; the FALSE alone turns the list into none. The second listener has
  // just left, so it does not get this one.
  g_signal_emit_by_name(monitor, "network-changed", FALSE);

  // Five emissions give four lists, because the second one repeated wifi.
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"wifi"}, {"wifi", "ethernet"}, {"ethernet"}, {"none"}}));
  EXPECT_EQ(second, (std::vector<std::vector<std::string>>{{"wifi"}, {"wifi", "ethernet"}, {"ethernet"}}));
  listening.cancel();
  g_signal_emit_by_name(monitor, "network-changed", TRUE);  // no handler left behind
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(systemNetworkConnectivity(), systemNetworkConnectivity());
}

}  // namespace
}  // namespace tarvex
