// SPDX-License-Identifier: MIT
#pragma once
// Which kinds of network connection the machine has, and a stream of them at
// every change of the network.
//
// GIO's network monitor says when the network changed and whether it is
// reachable at all; it does not say over what. The kinds come from the
// interfaces that are up, as the kernel describes them under /sys/class/net:
// a wireless interface is Wi-Fi, a hardware Ethernet port is Ethernet, a
// WWAN modem is mobile, a Bluetooth network link is Bluetooth, a tunnel is a
// VPN; what the kernel does not tell apart (bridges, virtual Ethernet, PPP) is
// "other". Nothing on Linux reports a satellite link, so that kind never
// appears here.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "core/providers/provider.h"
#include "core/streams/stream.h"

typedef struct _GNetworkMonitor GNetworkMonitor;

namespace tarvex {

enum class ConnectionKind { none, wifi, ethernet, mobile, bluetooth, vpn, satellite, other };

/// "none", "wifi", "ethernet", "mobile", "bluetooth", "vpn", "satellite", "other".
std::string_view nameOf(ConnectionKind kind);

/// The kinds of the connections that are up, each once, in declaration order;
/// {none} when there is none.
using ConnectionKinds = std::vector<ConnectionKind>;

/// The kind of one interface from its folder ("/sys/class/net/wlan0");
/// none for a loopback interface.
ConnectionKind interfaceKind(const std::filesystem::path& interfaceFolder);

/// The kinds of the interfaces in `sysClassNet` that are up. A reachable
/// network (`networkAvailable`) over no interface we can name gives {other};
/// an unreachable one gives {none}.
ConnectionKinds connectionKindsIn(const std::filesystem::path& sysClassNet, bool networkAvailable);

/// The machine's network connectivity as a source of changes.
class NetworkConnectivity {
 public:
  virtual ~NetworkConnectivity() = default;
  /// Broadcast: the kinds after each change that alters them (nothing is
  /// replayed to a new listener; a change that leaves the kinds as they were
  /// is not delivered). Main thread only.
  virtual Stream<ConnectionKinds> changes() const = 0;
};

/// Over `monitor`'s "network-changed" (the caller keeps `monitor` alive),
/// with the interfaces read from `sysClassNet`.
std::shared_ptr<NetworkConnectivity> networkConnectivityOver(GNetworkMonitor* monitor,
                                                             std::filesystem::path sysClassNet);

/// The process's one source: GIO's default monitor over /sys/class/net, made
/// at its first use.
std::shared_ptr<NetworkConnectivity> systemNetworkConnectivity();

/// The source the session holder watches; tests override it.
extern const Provider<std::shared_ptr<NetworkConnectivity>> networkConnectivityProvider;

}  // namespace tarvex
