// SPDX-License-Identifier: MIT
#include "network/server/announcement_service.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "core/async/main_context.h"
#include "core/async/spawn.h"
#include "core/utils/app_logger.h"

namespace tarvex {
namespace {

// The largest UDP payload; a datagram never needs more.
constexpr std::size_t kMaxDatagram = 65535;

// Takes over the error: it is freed here, so callers throw the result and must not touch or clear
// their own pointer again. The message is copied first, since freeing the error frees its text. A
// null error still gives a usable exception.
std::runtime_error errorOf(GError* error) {
  std::runtime_error failure(error != nullptr ? error->message : "unknown error");
  g_clear_error(&error);
  return failure;
}

// Reads errno, so call it straight after the failed system call; any call in between, even a
// close, may replace the value.
std::runtime_error errnoError(const char* what) {
  return std::runtime_error(std::string(what) + ": " + g_strerror(errno));
}

bool isLinkLocal(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto host = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    return (host & 0xFFFF0000u) == 0xA9FE0000u;  // 169.254.0.0/16
  }
  const auto& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
  return IN6_IS_ADDR_LINKLOCAL(&v6);
}

// Has the same precondition as isLinkLocal: an IPv4 or IPv6 address. The buffer has the IPv6 size,
// which also holds any IPv4 text. A failed conversion gives an empty text, which
// localInterfaceAddresses drops.
std::string addressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = address->sa_family == AF_INET
                        ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                        : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  if (inet_ntop(address->sa_family, raw, text, sizeof text) == nullptr) return {};
  return text;
}

}  // namespace

// One bound UDP socket on any IPv4 address, with its source on the main
// context while watched.
class ServerAnnouncementService::Channel {
 public:
  // The sender's address and port stay empty and 0 when the socket reports no internet address for
  // the sender.
  struct Datagram {
    std::string bytes;
    std::string address;
    std::uint16_t port = 0;
  };
  using Handler = std::function<gboolean(GIOCondition)>;

  // Address reuse on, port reuse off, time-to-live 1 (nothing is routed
  // beyond the shop's network), broadcasting on.
  explicit Channel(std::uint16_t port) {
    // GLib's own bind turns port reuse on for datagram sockets together with
    // address reuse, so the descriptor is bound here and handed over after.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw errnoError("socket");
    const int on = 1;
    // Must come before bind, because the option has no effect on a bind already made.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
      // The exception is built before the descriptor is closed, since close may overwrite errno.
      // The destructor does not run when a constructor throws, so each failure path here closes
      // the descriptor itself.
      auto failure = errnoError("SO_REUSEADDR");
      ::close(fd);
      throw failure;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
      auto failure = std::runtime_error("Failed to bind 0.0.0.0:" + std::to_string(port) + ": " + g_strerror(errno));
      ::close(fd);
      throw failure;
    }
    GError* error = nullptr;
    // On success the GSocket owns the descriptor and closes it; on failure it is still ours to
    // close.
    socket_ = g_socket_new_from_fd(fd, &error);
    if (socket_ == nullptr) {
      ::close(fd);
      throw errorOf(error);
    }
    g_socket_set_blocking(socket_, FALSE);
    g_socket_set_broadcast(socket_, TRUE);
    g_socket_set_ttl(socket_, 1);
    buffer_.resize(kMaxDatagram);
  }

  // The source goes first: its callback holds a bare pointer to this channel, so it must be
  // detached before the members go away. Destroying only detaches it; the reference from its
  // creation is released separately. A channel that was never watched has no source.
  ~Channel() {
    if (source_ != nullptr) {
      g_source_destroy(source_);
      g_source_unref(source_);
    }
    g_socket_close(socket_, nullptr);
    g_object_unref(socket_);
  }

  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  GSocket* socket() const { return socket_; }

  // Asks the socket rather than remembering the constructor's argument, because a channel made
  // with port 0 gets its port from the system. Returns 0 when the address can't be read.
  std::uint16_t port() const {
    GSocketAddress* local = g_socket_get_local_address(socket_, nullptr);
    if (local == nullptr) return 0;
    const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
    g_object_unref(local);
    return port;
  }

  // Hands every event of the socket to `handler` (error and hang-up come
  // with or without a read); the handler may destroy this channel.
  void watch(Handler handler) {
    // The handler is stored before the source is attached, so dispatch can't find it empty. Call
    // watch once per channel: source_ holds a single source, and the destructor releases only that
    // one.
    handler_ = std::move(handler);
    source_ = g_socket_create_source(socket_, G_IO_IN, nullptr);
    g_source_set_callback(source_, G_SOURCE_FUNC(&Channel::dispatch), this, nullptr);
    g_source_attach(source_, mainContext());
  }

  // One waiting datagram, or none; throws on a socket error.
  std::optional<Datagram> receive() {
    // A fresh reference to the sender's address is handed back here and released once its text and
    // port are copied out.
    GSocketAddress* from = nullptr;
    GError* error = nullptr;
    const gssize size = g_socket_receive_from(socket_, &from, buffer_.data(), buffer_.size(), nullptr, &error);
    if (size < 0) {
      // Nothing waiting is a normal outcome on a non-blocking socket, so it becomes an empty
      // result instead of an exception. The error object must still be freed.
      if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
        g_clear_error(&error);
        return std::nullopt;
      }
      throw errorOf(error);
    }
    Datagram datagram;
    // Assigned with its length, so zero bytes inside the datagram are kept. The copy also leaves
    // buffer_ free for the next read.
    datagram.bytes.assign(buffer_.data(), static_cast<std::size_t>(size));
    if (from != nullptr && G_IS_INET_SOCKET_ADDRESS(from)) {
      auto* inet = G_INET_SOCKET_ADDRESS(from);
      gchar* text = g_inet_address_to_string(g_inet_socket_address_get_address(inet));
      datagram.address = text;
      g_free(text);
      datagram.port = g_inet_socket_address_get_port(inet);
    }
    if (from != nullptr) g_object_unref(from);
    return datagram;
  }

  // The pending socket error as text (reading it clears it).
  std::string takeError() {
    gint code = 0;
    // With no error pending, the event that led here was a hang-up, hence the fallback text.
    if (!g_socket_get_option(socket_, SOL_SOCKET, SO_ERROR, &code, nullptr) || code == 0) {
      return "socket closed";
    }
    return g_strerror(code);
  }

 private:
  static gboolean dispatch(GSocket*, GIOCondition condition, gpointer self) {
    // A copy: the handler may free the channel that holds it.
    Handler handler = static_cast<Channel*>(self)->handler_;
    // GLib calls this from C code, which a C++ exception must not cross. A throwing handler is
    // reported and its source stays attached. After the handler returns, nothing here may use
    // self, which may already be gone.
    try {
      return handler(condition);
    } catch (...) {
      reportUncaughtError(std::current_exception());
      return G_SOURCE_CONTINUE;
    }
  }

  GSocket* socket_ = nullptr;
  GSource* source_ = nullptr;
  Handler handler_;
  std::string buffer_;
};

// The default for options_.send. The address must be numeric, as no name lookup takes place;
// anything else throws before a send is tried. Failures are thrown, and the callers sendTo and
// replyTo turn them into log lines.
void sendDatagram(GSocket* socket, const std::string& address, std::uint16_t port, std::string_view bytes) {
  GInetAddress* inet = g_inet_address_new_from_string(address.c_str());
  if (inet == nullptr) throw std::runtime_error("Invalid internet address '" + address + "'");
  GSocketAddress* target = g_inet_socket_address_new(inet, port);
  // The socket address keeps its own reference to the internet address, so ours can go at once.
  g_object_unref(inet);
  GError* error = nullptr;
  const gssize sent = g_socket_send_to(socket, target, bytes.data(), bytes.size(), nullptr, &error);
  g_object_unref(target);
  if (sent < 0) throw errorOf(error);
}

// The default for options_.interfaceAddresses. It lists IPv4 and IPv6 addresses alike; announce
// later drops the IPv6 ones, because broadcastAddressOf finds no broadcast address for them.
std::vector<std::string> localInterfaceAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) throw std::system_error(errno, std::generic_category(), "getifaddrs");
  std::vector<std::string> addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    const sockaddr* address = entry->ifa_addr;
    // An interface may have no address at all, so the null test must come before the family is
    // read. The family test is also what isLinkLocal and addressText rely on.
    if (address == nullptr || (address->sa_family != AF_INET && address->sa_family != AF_INET6)) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0 || isLinkLocal(address)) continue;
    std::string text = addressText(address);
    if (!text.empty()) addresses.push_back(std::move(text));
  }
  ::freeifaddrs(list);
  return addresses;
}

std::optional<std::string> broadcastAddressOf(std::string_view address) {
  in_addr parsed{};
  const std::string text(address);
  // inet_pton takes only the dotted-quad form: exactly four parts.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  return text.substr(0, text.rfind('.')) + ".255";
}

// Fills in whichever collaborators the caller left empty, so the rest of the class calls them
// without testing. No socket is opened until start.
ServerAnnouncementService::ServerAnnouncementService(ServerAnnouncementOptions options)
    : options_(std::move(options)) {
  if (!options_.clock) options_.clock = systemClock();
  if (!options_.interfaceAddresses) options_.interfaceAddresses = localInterfaceAddresses;
  if (!options_.send) options_.send = sendDatagram;
  if (!options_.log) options_.log = [](std::string_view line) { AppLogger::debug(line); };
}

ServerAnnouncementService::~ServerAnnouncementService() { stop(); }

// Does nothing while running, so a second call does not change the server name either. The
// listening socket is bound first, and its failure is thrown to the caller, unlike send socket
// failures, which are only logged.
void ServerAnnouncementService::start(std::optional<std::string> serverName) {
  if (running_) return;
  serverName_ = serverName ? std::move(*serverName) : std::string(ServerAnnouncementOptions::kDefaultServerName);

  auto listen = std::make_unique<Channel>(options_.listenPort);  // a bind failure leaves the service stopped
  listen->watch([this](GIOCondition condition) -> gboolean {
    // Readable data is taken before errors are looked at, one datagram per event. The source fires
    // again while more are waiting, so no loop is needed.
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

  // Must be set before announce, because sendChannel opens no socket for a stopped service and the
  // first announcement would be lost.
  running_ = true;
  announceTimer_ = options_.clock->schedule(kAnnounceInterval, [this] { announce(); }, true);
  announce();

  log("✅ Server announcement service started");
  log("   Broadcasting on port: " + std::to_string(options_.destinationPort));
  log("   Server port: " + std::to_string(DiscoveryProtocol::kServerPort));
  log("   Server name: " + serverName_);
}

// May be called repeatedly or without a start; the closing line is logged only if the service was
// running. The timer is cancelled before the sockets go, so no announcement is due on a service
// being taken down.
void ServerAnnouncementService::stop() {
  announceTimer_.cancel();
  sendChannel_.reset();
  listenChannel_.reset();
  const bool wasRunning = running_;
  running_ = false;
  if (wasRunning) log("Server announcement service stopped");
}

// The port really bound, which matters when the options ask for port 0; 0 while stopped.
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
  for (const auto& packet : packets) sendTo(limited, packet);

  std::vector<std::string> addresses;
  try {
    addresses = options_.interfaceAddresses();
  } catch (const std::exception& error) {
    // The limited broadcasts have already gone out by now, so a failed listing costs only the
    // per-network ones.
    log(std::string("❌ Error listing interfaces for announce: ") + error.what());
    return;
  }
  if (sendChannel() == nullptr) return;
  // Each address counts on its own: two addresses of one network send twice.
  for (const auto& address : addresses) {
    const auto broadcast = broadcastAddressOf(address);
    // Skips addresses without an IPv4 broadcast form, and a result equal to the limited address,
    // which has already had its packets.
    if (!broadcast || *broadcast == limited) continue;
    for (const auto& packet : packets) sendTo(*broadcast, packet);
  }
}

// Fetches the channel anew for each packet, because the previous send may have failed and dropped
// it. One failing destination therefore doesn't stop the ones after it.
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

// Opens the send socket on first need and reuses it until an error or stop drops it. Null means
// the service is stopped or the socket couldn't be made, and callers then skip the send. The
// pointer is borrowed: a later failure can free the channel, so don't store it.
ServerAnnouncementService::Channel* ServerAnnouncementService::sendChannel() {
  if (sendChannel_) return sendChannel_.get();
  if (!running_) return nullptr;
  try {
    // Port 0 lets the system choose a free port, so sending doesn't compete for the listening one.
    auto channel = std::make_unique<Channel>(0);
    Channel* raw = channel.get();
    channel->watch([this, raw](GIOCondition condition) -> gboolean {
      try {
        if ((condition & G_IO_IN) != 0) {
          // The datagram is read and thrown away; left unread, it would keep the source firing.
          raw->receive();  // what arrives here is not for us
          return G_SOURCE_CONTINUE;
        }
        log("❌ Send socket error: " + raw->takeError());
      } catch (const std::exception& error) {
        log(std::string("❌ Send socket error: ") + error.what());
      }
      // Frees the channel whose event is being handled. That works because dispatch runs a copy of
      // this handler; raw must not be used after this line.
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

void ServerAnnouncementService::forgetSendChannel(const Channel* channel) {
  // The pointer is only compared, so it may be stale. A channel opened since then is a different
  // one and is kept.
  if (sendChannel_.get() == channel) sendChannel_.reset();
}

// Unreadable or malformed datagrams are logged and dropped. A JSON object without a text under
// "magic", or with a magic that isn't a discover one, is dropped silently. Nothing received here
// throws out to the event source.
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
    // Also rejects zero bytes, which the validator refuses when given a length. An empty datagram
    // passes this test and fails in the parse instead.
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
      throw std::invalid_argument("the datagram is not UTF-8 text");
    }
    const auto json = nlohmann::json::parse(bytes);
    if (!json.is_object()) throw std::invalid_argument("the datagram is not a JSON object");
    const auto found = json.find("magic");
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

// The reply goes to the sender's address but to the configured destination port, not the port the
// request came from. Unlike sendTo, a failure here keeps the send channel.
void ServerAnnouncementService::replyTo(const std::string& address, std::string_view replyMagic) {
  Channel* channel = sendChannel();
  if (channel == nullptr) return;
  try {
    options_.send(channel->socket(), address, options_.destinationPort,
                  DiscoveryProtocol::serverPacket(replyMagic, serverName_));
    log("📤 Unicast reply sent to " + address + ":" + std::to_string(options_.destinationPort));
  } catch (const std::exception& error) {
    log(std::string("❌ Error replying: ") + error.what());
  }
}

void ServerAnnouncementService::log(const std::string& line) const { options_.log(line); }

}  // namespace tarvex
