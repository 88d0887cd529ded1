// SPDX-License-Identifier: MIT
#include "network/server/transport/announcement_service.h"

#include <gio/gio.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/utils/app_logger.h"

namespace tarvex {

// Runs a discovery responder on the main context with two sockets: one bound to the listen port
// for requests, one opened on demand for all sending. start() binds the first, then sets running_,
// which sendChannel() requires before it opens the second. Announcements and replies both fetch
// the send socket through sendChannel(), so a broken one is replaced at the next use. Timer and
// socket callbacks hold a bare `this`, so stop(), also run by the destructor, ends them by
// cancelling the timer and dropping both channels.
ServerAnnouncementService::ServerAnnouncementService(ServerAnnouncementOptions options)
    : options_(std::move(options)) {
  // Empty options are filled once here, so the other methods call them without a null check.
  if (!options_.clock) options_.clock = systemClock();
  if (!options_.interfaces) options_.interfaces = listIpv4InterfaceAddresses;
  if (!options_.send) options_.send = sendDatagram;
  if (!options_.log) options_.log = [](std::string_view line) { AppLogger::debug(line); };
}

ServerAnnouncementService::~ServerAnnouncementService() { stop(); }

void ServerAnnouncementService::start(std::optional<std::string> serverName) {
  if (running_) return;
  serverName_ = serverName ? std::move(*serverName) : std::string(ServerAnnouncementOptions::kDefaultServerName);

  // Kept in a local until the watch is set, so a throw leaves listenChannel_ and running_
  // untouched.
  auto listen = std::make_unique<Channel>(options_.listenPort);  // a bind failure leaves the service stopped
  listen->watch([this](GIOCondition condition) -> gboolean {
    if ((condition & G_IO_IN) != 0) {
      handleIncoming();
    } else if ((condition & G_IO_ERR) != 0) {
      listenChannel_->takeError();  // cleared, or the source would fire again at once
    } else if ((condition & G_IO_HUP) != 0) {
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  });
  listenChannel_ = std::move(listen);

  // Must come before announce(): sendChannel() opens no socket while this is false.
  running_ = true;
  announceTimer_ = options_.clock->schedule(kAnnounceInterval, [this] { announce(); }, true);
  announce();

  log("✅ Server announcement service started");
  log("   Broadcasting on port: " + std::to_string(options_.destinationPort));
  log("   Server port: " + std::to_string(DiscoveryProtocol::kServerPort));
  log("   Server name: " + serverName_);
}

void ServerAnnouncementService::stop() {
  announceTimer_.cancel();
  sendChannel_.reset();
  listenChannel_.reset();
  // Remembered so that only a call that ends a run logs; the destructor's repeat stays silent.
  const bool wasRunning = running_;
  running_ = false;
  if (wasRunning) log("Server announcement service stopped");
}

std::uint16_t ServerAnnouncementService::listenPort() const {
  return listenChannel_ ? listenChannel_->port() : 0;
}

void ServerAnnouncementService::announce() {
  if (sendChannel() == nullptr) return;
  const std::string packets[] = {
      DiscoveryProtocol::serverPacket(DiscoveryProtocol::kServerMagic, serverName_),
      DiscoveryProtocol::serverPacket(DiscoveryProtocol::kLegacyServerMagic, serverName_),
  };
  const std::string limited(ServerAnnouncementOptions::kLimitedBroadcast);
  // Sent before the interfaces are listed, so these two packets go out even when the listing
  // fails.
  for (const auto& packet : packets) sendTo(limited, packet);

  std::vector<Ipv4InterfaceAddress> addresses;
  try {
    addresses = options_.interfaces();
  } catch (const std::exception& error) {
    log(std::string("❌ Error listing interfaces for announce: ") + error.what());
    return;
  }
  // A failed send above drops the socket. If it cannot be reopened, the round ends here instead of
  // failing again for every address.
  if (sendChannel() == nullptr) return;
  // Each address counts on its own: two addresses of one network send twice.
  for (const auto& entry : addresses) {
    if (entry.loopback || entry.linkLocal) continue;
    const auto broadcast = broadcastAddressOf(entry.address);
    if (!broadcast || *broadcast == limited) continue;
    // With loopback and two ordinary addresses, a round makes 2 limited sends plus 2 for each
    // ordinary address, 6 in all.
    for (const auto& packet : packets) sendTo(*broadcast, packet);
  }
}

// Asks for the socket on each call, so after a failure the next packet gets a new one. Send errors
// end here, and one unreachable address does not keep the others from their packets.
void ServerAnnouncementService::sendTo(const std::string& address, std::string_view packet) {
  Channel* channel = sendChannel();
  if (channel == nullptr) return;
  try {
    options_.send(channel->socket(), address, options_.destinationPort, packet);
    log("📢 Announcement sent to " + address + ":" + std::to_string(options_.destinationPort));
  } catch (const std::exception& error) {
    log("❌ Error sending to " + address + ": " + error.what());
    // A fresh socket is bound at the next need.
    forgetSendChannel(channel);
  }
}

// The pointer is borrowed and lasts until forgetSendChannel() or stop(). Null means the service is
// stopped or the socket could not be opened, and callers then skip the send.
ServerAnnouncementService::Channel* ServerAnnouncementService::sendChannel() {
  if (sendChannel_) return sendChannel_.get();
  if (!running_) return nullptr;
  try {
    auto channel = std::make_unique<Channel>(0);
    Channel* raw = channel.get();
    channel->watch([this, raw](GIOCondition condition) -> gboolean {
      try {
        if ((condition & G_IO_IN) != 0) {
          // Read only to empty the socket; unread data would make the source fire again at once.
          raw->receive();  // what arrives here is not for us
          return G_SOURCE_CONTINUE;
        }
        log("❌ Send socket error: " + raw->takeError());
      } catch (const std::exception& error) {
        log(std::string("❌ Send socket error: ") + error.what());
      }
      forgetSendChannel(raw);
      return G_SOURCE_REMOVE;
    });
    sendChannel_ = std::move(channel);
  } catch (const std::exception& error) {
    log(std::string("❌ Error creating send socket: ") + error.what());
    return nullptr;
  }
  return sendChannel_.get();
}

// Compares addresses without dereferencing, so a caller holding an older channel cannot drop its
// replacement.
void ServerAnnouncementService::forgetSendChannel(const Channel* channel) {
  if (sendChannel_.get() == channel) sendChannel_.reset();
}

// Reads one datagram per wake-up; if more wait, the source fires again. Read and parse errors are
// logged here because an exception must not unwind through GLib's C main loop.
void ServerAnnouncementService::handleIncoming() {
  std::optional<Channel::Datagram> datagram;
  try {
    datagram = listenChannel_->receive();
  } catch (const std::exception& error) {
    log(std::string("Error in DISCOVER handler: ") + error.what());
    return;
  }
  if (!datagram) return;

  std::string magic;
  try {
    const auto& bytes = datagram->bytes;
    // With an explicit length this also refuses embedded NUL bytes. An empty datagram passes, then
    // fails in the parser.
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
      throw std::invalid_argument("the datagram is not UTF-8 text");
    }
    const auto json = nlohmann::json::parse(bytes);
    if (!json.is_object()) throw std::invalid_argument("the datagram is not a JSON object");
    const auto found = json.find("magic");
    // Well-formed JSON without a text "magic" is dropped silently, while malformed input is
    // logged.
    if (found == json.end() || !found->is_string()) return;
    magic = found->get<std::string>();
  } catch (const std::exception& error) {
    log(std::string("Error in DISCOVER handler: ") + error.what());
    return;
  }
  // The server's own announcements come back here too, and are ignored.
  if (!DiscoveryProtocol::isDiscoverMagic(magic)) return;

  log("📥 DISCOVER (" + magic + ") from " + datagram->address + ":" + std::to_string(datagram->port) +
      " → respondiendo con unicast");
  replyTo(datagram->address, DiscoveryProtocol::replyMagicFor(magic));
}

void ServerAnnouncementService::replyTo(const std::string& address, std::string_view replyMagic) {
  Channel* channel = sendChannel();
  if (channel == nullptr) return;
  try {
    // Goes to the configured destination port, not the port the request came from, so the
    // requester must listen there.
    options_.send(channel->socket(), address, options_.destinationPort,
                  DiscoveryProtocol::serverPacket(replyMagic, serverName_));
    log("📤 Unicast reply sent to " + address + ":" + std::to_string(options_.destinationPort));
  } catch (const std::exception& error) {
    log(std::string("❌ Error replying: ") + error.what());
  }
}

void ServerAnnouncementService::log(const std::string& line) const { options_.log(line); }

}  // namespace tarvex
