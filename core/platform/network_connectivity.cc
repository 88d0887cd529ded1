// SPDX-License-Identifier: MIT
#include "core/platform/network_connectivity.h"

#include <gio/gio.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace tarvex {
namespace {

// Interface types of the kernel (include/uapi/linux/if_arp.h).
constexpr long kArpEther = 1;
constexpr long kArpPpp = 512;
constexpr long kArpRawIp = 519;
constexpr long kArpTunnel = 768;
constexpr long kArpTunnel6 = 769;
constexpr long kArpLoopback = 772;
constexpr long kArpSit = 776;
constexpr long kArpIpGre = 778;
constexpr long kArpIp6Gre = 823;
constexpr long kArpNone = 65534;
constexpr unsigned long kIffUp = 0x1;

// Gives nullopt when the file can't be opened or is empty; a blank first line comes back as an
// empty string.
std::optional<std::string> firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// With base 16 a "0x" prefix is accepted, so "0x1003" reads as 4099. Text that doesn't start with
// a number, or a number too large for long, gives nullopt.
std::optional<long> number(const std::filesystem::path& file, int base) {
  const std::optional<std::string> line = firstLine(file);
  if (!line) return std::nullopt;
  try {
    return std::stol(*line, nullptr, base);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Looks for the kernel's DEVTYPE entry: "DEVTYPE=wlan" gives "wlan", 8 being the length of the
// prefix. Without such a line, or without the file, the result is empty, which interfaceKind takes
// as one sign of a plain network card.
std::string deviceType(const std::filesystem::path& folder) {
  std::ifstream in(folder / "uevent");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("DEVTYPE=", 0) == 0) return line.substr(8);
  }
  return {};
}

bool present(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

bool isUp(const std::filesystem::path& folder) {
  // An unreadable operstate becomes "" and so counts as down. With "unknown" the flags decide:
  // 0x1003 has the up bit set, 0x1002 does not.
  const std::string state = firstLine(folder / "operstate").value_or("");
  if (state == "up") return true;
  // Tunnels and point-to-point links often report no operational state.
  return state == "unknown" && (number(folder / "flags", 16).value_or(0) & kIffUp) != 0;
}

// The state of one subscription, created when a listener subscribes and deleted when it cancels.
// Each has its own last, so every listener's changes are counted from the moment it subscribed.
struct Listening {
  StreamListener<ConnectionKinds> out;
  std::filesystem::path sysClassNet;
  ConnectionKinds last;
};

void onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
  auto* listening = static_cast<Listening*>(data);
  ConnectionKinds kinds = connectionKindsIn(listening->sysClassNet, available != FALSE);
  // The monitor also signals changes that leave the kinds as they were, such as a new route; those
  // stop here. The kinds come out of a set in sorted order, so the comparison doesn't depend on
  // the order of the directory.
  if (kinds == listening->last) return;
  listening->last = kinds;
  listening->out.onData(kinds);
}

// Holds the monitor as a bare pointer without a reference, so the monitor must outlive this object
// and its subscriptions.
class GioNetworkConnectivity final : public NetworkConnectivity {
 public:
  GioNetworkConnectivity(GNetworkMonitor* monitor, std::filesystem::path sysClassNet)
      : monitor_(monitor), sysClassNet_(std::move(sysClassNet)) {}

  Stream<ConnectionKinds> changes() const override {
    // Copied into locals so that the stream's lambda doesn't capture this and can be subscribed to
    // after this object is gone.
    GNetworkMonitor* monitor = monitor_;
    std::filesystem::path folder = sysClassNet_;
    return Stream<ConnectionKinds>::fromSubscribe(
        [monitor, folder](StreamListener<ConnectionKinds> out) {
          auto* listening = new Listening{std::move(out), folder, {}};
          // What holds now is where changes are counted from.
          listening->last = connectionKindsIn(folder, g_network_monitor_get_network_available(monitor) != FALSE);
          const gulong handler =
              g_signal_connect(monitor, "network-changed", G_CALLBACK(&onNetworkChanged), listening);
          return Subscription([monitor, handler, listening] {
            // Disconnected before the delete, or a later signal would reach onNetworkChanged with
            // freed data.
            g_signal_handler_disconnect(monitor, handler);
            delete listening;
          });
        },
        /*broadcast=*/true);
  }

 private:
  GNetworkMonitor* monitor_;
  std::filesystem::path sysClassNet_;
};

}  // namespace

std::string_view nameOf(ConnectionKind kind) {
  switch (kind) {
    case ConnectionKind::none: return "none";
    case ConnectionKind::wifi: return "wifi";
    case ConnectionKind::ethernet: return "ethernet";
    case ConnectionKind::mobile: return "mobile";
    case ConnectionKind::bluetooth: return "bluetooth";
    case ConnectionKind::vpn: return "vpn";
    case ConnectionKind::satellite: return "satellite";
    case ConnectionKind::other: return "other";
  }
  return "other";
}

// Sorts one interface by its sysfs folder. The specific marks come before the type number because
// a Wi-Fi card also reports type 1: with "DEVTYPE=wlan" it is wifi, while type 1 with no DEVTYPE
// and a device entry is ethernet. Loopback gives none, which tells connectionKindsIn to leave it
// out.
ConnectionKind interfaceKind(const std::filesystem::path& folder) {
  // -1 matches none of the constants, so an interface with an unreadable type ends as other unless
  // one of the marks below settles it.
  const long type = number(folder / "type", 10).value_or(-1);
  if (type == kArpLoopback) return ConnectionKind::none;
  const std::string devtype = deviceType(folder);
  if (devtype == "wlan" || present(folder / "wireless") || present(folder / "phy80211")) return ConnectionKind::wifi;
  if (devtype == "wwan" || type == kArpRawIp) return ConnectionKind::mobile;
  if (devtype == "bluetooth") return ConnectionKind::bluetooth;
  // tun_flags has to be tested before the switch, since a TAP device reports the Ethernet type.
  if (devtype == "wireguard" || present(folder / "tun_flags")) return ConnectionKind::vpn;
  switch (type) {
    case kArpNone:
    case kArpTunnel:
    case kArpTunnel6:
    case kArpSit:
    case kArpIpGre:
    case kArpIp6Gre:
      return ConnectionKind::vpn;
    case kArpEther:
      // A port of a network card; bridges, virtual pairs and the like have no device.
      return devtype.empty() && present(folder / "device") ? ConnectionKind::ethernet : ConnectionKind::other;
    case kArpPpp:
    default:
      return ConnectionKind::other;
  }
}

// The result is never empty and has no duplicates: two wired ports in use give a single ethernet.
// It is none alone when the network is unavailable, and other alone when the network is available
// but no usable interface was found.
ConnectionKinds connectionKindsIn(const std::filesystem::path& sysClassNet, bool networkAvailable) {
  if (!networkAvailable) return {ConnectionKind::none};
  std::set<ConnectionKind> found;
  std::error_code error;
  // The error_code forms keep a missing or unreadable folder from throwing; an error ends the loop
  // and what was found up to then still counts.
  for (std::filesystem::directory_iterator it(sysClassNet, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path folder = it->path();
    if (!isUp(folder)) continue;
    const ConnectionKind kind = interfaceKind(folder);
    if (kind != ConnectionKind::none) found.insert(kind);
  }
  if (found.empty()) return {ConnectionKind::other};
  return ConnectionKinds(found.begin(), found.end());
}

std::shared_ptr<NetworkConnectivity> networkConnectivityOver(GNetworkMonitor* monitor,
                                                             std::filesystem::path sysClassNet) {
  return std::make_shared<GioNetworkConnectivity>(monitor, std::move(sysClassNet));
}

std::shared_ptr<NetworkConnectivity> systemNetworkConnectivity() {
  // GIO's default monitor lives as long as the process.
  static const std::shared_ptr<NetworkConnectivity> source =
      networkConnectivityOver(g_network_monitor_get_default(), "/sys/class/net");
  return source;
}

const Provider<std::shared_ptr<NetworkConnectivity>> networkConnectivityProvider(
    [](Ref&) { return systemNetworkConnectivity(); }, {.name = "networkConnectivityProvider"});

}  // namespace tarvex
