// SPDX-License-Identifier: MIT
#pragma once
// Makes the server findable on the shop's network: a server packet broadcast
// every 3 seconds on UDP, and a unicast reply to every discovery request.
// Everything runs on the main context (GLib socket sources, no threads).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/clock.h"
#include "core/platform/network_interfaces.h"
#include "core/streams/subscription.h"
#include "network/sync/discovery_protocol.h"
#include "network/sync/udp_channel.h"

namespace tarvex {

struct ServerAnnouncementOptions {
  static constexpr std::string_view kDefaultServerName = "Tarvex POS Server";
  static constexpr std::string_view kLimitedBroadcast = "255.255.255.255";

  /// The port requests are read on; 0 lets the system choose (tests).
  std::uint16_t listenPort = DiscoveryProtocol::kPort;
  /// The port announcements and replies are sent to.
  std::uint16_t destinationPort = DiscoveryProtocol::kPort;
  /// Null: systemClock().
  std::shared_ptr<Clock> clock;
  /// Null: listIpv4InterfaceAddresses. Loopback and link-local addresses get no announcement.
  std::function<std::vector<Ipv4InterfaceAddress>()> interfaces;
  /// Null: sendDatagram.
  DatagramSender send;
  /// Where the service's debug lines go. Null: AppLogger::debug.
  std::function<void(std::string_view)> log;
};

class ServerAnnouncementService {
 public:
  static constexpr Clock::Duration kAnnounceInterval{3000};

  explicit ServerAnnouncementService(ServerAnnouncementOptions options = {});
  ~ServerAnnouncementService();
  ServerAnnouncementService(const ServerAnnouncementService&) = delete;
  ServerAnnouncementService& operator=(const ServerAnnouncementService&) = delete;

  /// Binds the listen socket, announces once and then every 3 seconds, and
  /// answers discovery requests. No name gives "Tarvex POS Server". Does
  /// nothing when already running. Throws std::runtime_error when the listen
  /// port cannot be bound; the service then stays stopped.
  void start(std::optional<std::string> serverName);
  /// Stops announcing and answering and closes both sockets; safe at any time.
  void stop();

  bool isRunning() const { return running_; }
  const std::string& serverName() const { return serverName_; }
  /// The port the listen socket is bound to; 0 while stopped.
  std::uint16_t listenPort() const;

 private:
  using Channel = UdpChannel;

  void announce();
  void sendTo(const std::string& address, std::string_view packet);
  Channel* sendChannel();
  void forgetSendChannel(const Channel* channel);
  void handleIncoming();
  void replyTo(const std::string& address, std::string_view replyMagic);
  void log(const std::string& line) const;

  ServerAnnouncementOptions options_;
  bool running_ = false;
  std::string serverName_{ServerAnnouncementOptions::kDefaultServerName};
  std::unique_ptr<Channel> listenChannel_;
  std::unique_ptr<Channel> sendChannel_;
  Subscription announceTimer_;
};

}  // namespace tarvex
