// SPDX-License-Identifier: MIT
#include "network/client/server_discovery_service.h"

#include <gio/gio.h>

#include <charconv>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/async/cancellation.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

using PacketJson = nlohmann::json;

// A present key of another kind is an error; absent and null give none.
template <class T>
std::optional<T> optionalField(const PacketJson& packet, const char* key) {
  const auto found = packet.find(key);
  if (found == packet.end() || found->is_null()) return std::nullopt;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  } else {
    // An unsigned number above INT64_MAX would not fit the signed result, so 9223372036854775808
    // is refused here. So is 2.0, which the parser holds as a floating-point number.
    if (!found->is_number_integer() || (found->is_number_unsigned() && *found > INT64_MAX)) {
      throw std::invalid_argument(std::string("\"") + key + "\" is not an integer");
    }
  }
  return found->get<T>();
}

std::string orNull(const std::optional<std::string>& value) { return value ? *value : "null"; }
std::string orNull(const std::optional<std::int64_t>& value) { return value ? std::to_string(*value) : "null"; }

// Milliseconds since the epoch, or 0 when the entry has none or its text is not a number to its
// last character ("12x" gives 0). Such an entry looks as old as the epoch, so the next sweep
// removes it.
std::int64_t lastSeenOf(const DiscoveredServer& server) {
  const auto found = server.metadata.find("lastSeen");
  if (found == server.metadata.end()) return 0;
  std::int64_t value = 0;
  const auto& text = found->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

ServerDiscoveryService::ServerDiscoveryService(ServerDiscoveryOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = systemClock();
  if (!options_.interfaces) options_.interfaces = listIpv4InterfaceAddresses;
  if (!options_.send) options_.send = sendDatagram;
  if (!options_.log) options_.log = [](std::string_view line) { AppLogger::debug(line); };
  if (!options_.warn) options_.warn = [](std::string_view line) { AppLogger::warning(line, "discovery"); };
  // The scan's gaps are filled after the service's own defaults are in place, so it inherits
  // working functions and never a null one.
  if (!options_.scan.clock) options_.scan.clock = options_.clock;
  if (!options_.scan.interfaces) options_.scan.interfaces = options_.interfaces;
  if (!options_.scan.log) options_.scan.log = options_.log;
  scanner_ = std::make_shared<TcpDiscoveryService>(options_.scan);
}

// The timer and socket callbacks hold a bare this, so they are ended before the members go.
ServerDiscoveryService::~ServerDiscoveryService() { stopDiscovery(); }

Task<void> ServerDiscoveryService::startDiscovery() {
  if (running_ || disposed_) {
    log("Discovery already running");
    co_return;
  }
  // Taken before any state changes: without a shared_ptr owner this throws and the service stays
  // stopped.
  const auto self = shared_from_this();
  // Set before the first suspension, so a second start during the bind is turned away above.
  // bindSocket reads it too, to notice a stop between attempts.
  running_ = true;
  const std::uint64_t generation = ++generation_;
  // A pass left over from an earlier run keeps its own pointer to the scanner that stopDiscovery
  // stopped; this run needs one that was not.
  scanner_ = std::make_shared<TcpDiscoveryService>(options_.scan);

  std::unique_ptr<UdpChannel> socket;
  std::exception_ptr failure;
  try {
    auto bind = bindSocket();
    socket = co_await std::move(bind);
  } catch (const OperationCancelled&) {
    // Caught ahead of the general handler, so a cancellation is not logged as a failed bind.
    throw;
  } catch (const std::exception& error) {
    log(std::string("Failed to bind discovery socket: ") + error.what());
    failure = std::current_exception();
  }
  if (failure) {
    // After a stop and a new start during the bind, running_ belongs to the newer run and must
    // stay set. For example, this start took generation 1, the stop made it 2 and the next start
    // 3, so the failure of 1 leaves the flag alone.
    if (generation_ == generation) running_ = false;
    std::rethrow_exception(failure);
  }
  // Stopped meanwhile: what was bound is closed here.
  if (!socket || generation_ != generation || !running_) co_return;

  listen_ = std::move(socket);
  listenSocket();
  sweepTimer_ = options_.clock->schedule(kSweepInterval, [this] { cleanupInactiveServers(); }, true);
  // The listener is already in place, so answers find a bound port. The direct calls here and
  // below give the first round at once instead of after an interval.
  sendDiscover();
  discoverTimer_ = options_.clock->schedule(kDiscoverInterval, [this] { sendDiscover(); }, true);
  runTcpScan();
  scanTimer_ = options_.clock->schedule(kScanInterval, [this] { runTcpScan(); }, true);
  log("Server discovery started on port " + std::to_string(listen_->port()));
}

// Gives null when a stop is noticed before an attempt, which startDiscovery takes as a reason to
// end quietly. Three attempts have two pauses between them, so a bind that keeps failing waits 500
// ms in all before the last error is thrown.
Task<std::unique_ptr<UdpChannel>> ServerDiscoveryService::bindSocket() {
  std::exception_ptr last;
  for (int attempt = 1; attempt <= kBindAttempts; ++attempt) {
    if (!running_) co_return nullptr;
    try {
      co_return std::make_unique<UdpChannel>(options_.listenPort);
    } catch (const std::exception&) {
      // Kept for after the loop; the pause also has to wait until the handler is left, since
      // co_await is not allowed inside one.
      last = std::current_exception();
    }
    if (attempt < kBindAttempts) {
      auto pause = options_.clock->delay(kBindRetryDelay);
      co_await std::move(pause);
    }
  }
  std::rethrow_exception(last);
}

void ServerDiscoveryService::listenSocket() {
  UdpChannel* channel = listen_.get();
  channel->watch([this, channel](GIOCondition condition) -> gboolean {
    // Tested first, so a waiting datagram is read even when an error is flagged with it.
    if ((condition & G_IO_IN) != 0) {
      handlePacket();
      return G_SOURCE_CONTINUE;
    }
    if ((condition & G_IO_ERR) != 0) {
      log("Discovery socket error: " + channel->takeError());
      scheduleRebind();
      // The watch stays on this socket until rebind puts another in its place.
      return G_SOURCE_CONTINUE;
    }
    log("Discovery socket closed");
    // A channel that has already been replaced must not set off another rebind.
    if (running_ && listen_.get() == channel) scheduleRebind();
    return G_SOURCE_REMOVE;
  });
}

void ServerDiscoveryService::scheduleRebind() {
  // One pending timer serves all failures, so several socket errors within the two seconds lead to
  // a single rebind.
  if (disposed_ || !running_ || rebindPending_) return;
  rebindPending_ = true;
  rebindTimer_ = options_.clock->schedule(
      kRebindDelay,
      [this] {
        // Cleared before the attempt, because a failing rebind calls scheduleRebind again and
        // would otherwise be turned away.
        rebindPending_ = false;
        if (running_ && !disposed_) rebind();
      },
      false);
}

// Tries once per call. On failure listen_ is left as it was and another attempt follows two
// seconds later, for as long as the service runs; the limit of three attempts holds only for the
// start.
void ServerDiscoveryService::rebind() {
  const std::uint64_t generation = generation_;
  std::unique_ptr<UdpChannel> socket;
  try {
    socket = std::make_unique<UdpChannel>(options_.listenPort);
  } catch (const std::exception& error) {
    log(std::string("Failed to rebind discovery socket: ") + error.what());
    scheduleRebind();
    return;
  }
  if (generation_ != generation || !running_) return;
  listen_ = std::move(socket);
  listenSocket();
  log("Discovery socket bound again");
}

void ServerDiscoveryService::handlePacket() {
  if (!listen_) return;
  std::optional<UdpChannel::Datagram> datagram;
  try {
    datagram = listen_->receive();
  } catch (const std::exception& error) {
    log(std::string("Error receiving discovery packet: ") + error.what());
    return;
  }
  if (!datagram) return;

  // Any program can send to this port, so a packet that cannot be read is logged and dropped here
  // rather than throwing out of the socket's callback.
  try {
    const std::string& bytes = datagram->bytes;
    // With an explicit length, a zero byte inside the datagram fails this check as well.
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
      throw std::invalid_argument("the datagram is not UTF-8 text");
    }
    const PacketJson packet = PacketJson::parse(bytes);
    if (!packet.is_object()) throw std::invalid_argument("the datagram is not a JSON object");
    const auto magic = packet.find("magic");
    // Foreign packets are passed over without a log line; only those with a server's magic are
    // examined further.
    if (magic == packet.end() || !magic->is_string()) return;
    const auto& magicText = magic->get_ref<const std::string&>();
    // A discover packet: this client's own, or another one's.
    if (DiscoveryProtocol::isDiscoverMagic(magicText)) return;
    if (!DiscoveryProtocol::isServerMagic(magicText)) return;

    const auto name = optionalField<std::string>(packet, "name");
    const auto port = optionalField<std::int64_t>(packet, "port");
    const auto timestamp = optionalField<std::int64_t>(packet, "timestamp");
    // Absent and null fields end here with a log line, while a field of the wrong kind, such as a
    // port sent as text, has already thrown.
    if (!name || !port || !timestamp) {
      log("Server packet missing required fields: name=" + orNull(name) + ", port=" + orNull(port) +
          ", timestamp=" + orNull(timestamp));
      return;
    }
    // Not a port: the address it gives could never be reached.
    if (*port < 1 || *port > 65535) throw std::invalid_argument("\"port\" is out of range");
    // The address is the datagram's sender, not something the packet says. lastSeen is the
    // packet's own timestamp, not its arrival, and the sweep compares it with this device's clock:
    // a packet stamped 20 seconds in the past is outdated 40 seconds after it came, not 60.
    DiscoveredServer server{*name, datagram->address, static_cast<int>(*port),
                            {{"lastSeen", std::to_string(*timestamp)}}};
    // Taken now because the next call moves the server away.
    const std::string text = server.text();
    store(std::move(server), /*replace=*/true);
    publish();
    log("Discovered server: " + text + " (" + std::to_string(table_.size()) + " known)");
  } catch (const std::exception& error) {
    log(std::string("Error handling discovery packet from ") + datagram->address + ": " + error.what());
  }
}

void ServerDiscoveryService::sendDiscover() {
  if (!running_) return;
  const std::string packets[] = {DiscoveryProtocol::discoverPacket(DiscoveryProtocol::kDiscoverMagic),
                                 DiscoveryProtocol::discoverPacket(DiscoveryProtocol::kLegacyDiscoverMagic)};
  const std::string limited(ServerDiscoveryOptions::kLimitedBroadcast);
  // The limited broadcast goes first, so it is sent even when the interfaces cannot be listed.
  // With two usable interfaces a round is six datagrams: two packets to each of three targets.
  for (const auto& packet : packets) sendDiscoverTo(packet, limited);

  std::vector<Ipv4InterfaceAddress> interfaces;
  try {
    interfaces = options_.interfaces();
  } catch (const std::exception& error) {
    log(std::string("Error listing interfaces for discover: ") + error.what());
    return;
  }
  for (const Ipv4InterfaceAddress& entry : interfaces) {
    if (entry.loopback) continue;
    const auto broadcast = calculateBroadcastAddress(entry.address);
    if (!broadcast) continue;
    for (const auto& packet : packets) sendDiscoverTo(packet, *broadcast);
  }
}

void ServerDiscoveryService::sendDiscoverTo(std::string_view bytes, const std::string& target) {
  UdpChannel* channel = sendChannel();
  if (channel == nullptr) return;
  try {
    // A failure is caught per target, so one unreachable network does not keep the packets from
    // the others.
    options_.send(channel->socket(), target, options_.destinationPort, bytes);
  } catch (const std::exception& error) {
    log("Error sending discover to " + target + ": " + error.what());
  }
}

// Opens the sending socket on first use, on a port the system chooses, and again after an error
// has closed it. Null when the service is stopped or the socket cannot be made; the caller then
// skips that packet.
UdpChannel* ServerDiscoveryService::sendChannel() {
  if (send_) return send_.get();
  if (!running_) return nullptr;
  try {
    send_ = std::make_unique<UdpChannel>(0);
  } catch (const std::exception& error) {
    log(std::string("Error creating discover socket: ") + error.what());
    return nullptr;
  }
  UdpChannel* channel = send_.get();
  channel->watch([this, channel](GIOCondition condition) -> gboolean {
    try {
      if ((condition & G_IO_IN) != 0) {
        // Read and thrown away, since an unread datagram would leave the socket readable and wake
        // this callback again and again.
        channel->receive();  // nothing is expected here
        return G_SOURCE_CONTINUE;
      }
      log("Discover socket error: " + channel->takeError());
    } catch (const std::exception& error) {
      log(std::string("Discover socket error: ") + error.what());
    }
    // The next send binds a new one.
    if (send_.get() == channel) send_.reset();
    return G_SOURCE_REMOVE;
  });
  return channel;
}

// A /24 mask keeps the first three octets and sets the last to 255. The warning is given on every
// call, so once per interface in each discover round.
std::optional<std::string> ServerDiscoveryService::calculateBroadcastAddress(const std::string& address) const {
  auto broadcast = broadcastAddressOf(address);
  if (broadcast) {
    options_.warn("Broadcast address calculated assuming /24 mask for " + address +
                  ". Discovery may fail on networks with different subnet masks.");
  }
  return broadcast;
}

void ServerDiscoveryService::runTcpScan() {
  if (!running_) return;
  // The generation and the scanner are handed over as they are now, so a pass that outlives a
  // restart neither uses the new scanner nor passes for part of the new run.
  scans_.spawn(runTcpScanPass(generation_, scanner_));
}

Task<void> ServerDiscoveryService::runTcpScanPass(std::uint64_t generation,
                                                  std::shared_ptr<TcpDiscoveryService> scanner) {
  std::vector<DiscoveredServer> found;
  try {
    auto scan = scanner->scan();
    found = co_await std::move(scan);
  } catch (const OperationCancelled&) {
    throw;  // the service is going: nothing of it may be touched
  } catch (const std::exception& error) {
    log(std::string("TCP scan error: ") + error.what());
    co_return;
  }
  if (generation != generation_ || !running_) co_return;
  // A scan only adds unknown servers. A known entry keeps its data and its lastSeen, so scanning
  // does not prolong its stay; once swept out, it can be added again by a later pass.
  for (auto& server : found) store(std::move(server), /*replace=*/false);
  publish();
}

void ServerDiscoveryService::cleanupInactiveServers() {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(options_.clock->now().time_since_epoch()).count();
  // An entry exactly 60000 ms old stays, one of 60001 goes. As sweeps are 30 seconds apart, an
  // entry that just passes one sweep is removed at the next, about 90 seconds after its timestamp.
  std::erase_if(table_, [now](const DiscoveredServer& server) { return now - lastSeenOf(server) > kInactiveAfterMs; });
  publish();
}

// Keeps at most one entry per key, which is why the search may end at the first match. Without
// replace, a match leaves the table untouched.
void ServerDiscoveryService::store(DiscoveredServer server, bool replace) {
  const std::string key = server.key();
  for (auto& entry : table_) {
    if (entry.key() != key) continue;
    if (replace) entry = std::move(server);
    return;
  }
  table_.push_back(std::move(server));
}

void ServerDiscoveryService::publish() {
  // discoveredServers() reads this copy, so it shows the last published list and not a table that
  // is halfway through taking in a scan.
  current_ = table_;
  if (!published_.isClosed()) published_.add(current_);
}

void ServerDiscoveryService::stopDiscovery() {
  if (!running_) return;
  // Raised so that a bind or scan still under way finds its number outdated and drops its result.
  ++generation_;
  running_ = false;
  scanner_->stop();
  rebindTimer_.cancel();
  // The cancelled timer will not clear the flag itself; left set, it would block every rebind of
  // the next run.
  rebindPending_ = false;
  sweepTimer_.cancel();
  discoverTimer_.cancel();
  scanTimer_.cancel();
  listen_.reset();
  send_.reset();
  log("Server discovery stopped");
}

void ServerDiscoveryService::dispose() {
  // Set even when nothing is running, so that startDiscovery does nothing from here on.
  disposed_ = true;
  stopDiscovery();
  published_.close();
}

}  // namespace tarvex
