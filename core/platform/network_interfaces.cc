// SPDX-License-Identifier: MIT
#include "core/platform/network_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <system_error>

namespace tarvex {

// Walks the system's linked list of interface addresses and turns the IPv4 ones into records.
// Entries with no address or of another family are skipped, so one interface can give several
// records or none.
std::vector<Ipv4InterfaceAddress> listIpv4InterfaceAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) throw std::system_error(errno, std::generic_category(), "getifaddrs");
  std::vector<Ipv4InterfaceAddress> found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const in_addr raw = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &raw, text, sizeof text) == nullptr) continue;
    const auto host = ntohl(raw.s_addr);
    found.push_back(Ipv4InterfaceAddress{
        .interfaceName = entry->ifa_name != nullptr ? entry->ifa_name : "",
        .address = text,
        .loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0 || (host >> 24) == 127,
        .linkLocal = (host & 0xFFFF0000u) == 0xA9FE0000u,
    });
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace tarvex
