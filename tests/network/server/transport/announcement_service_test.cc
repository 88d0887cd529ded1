// SPDX-License-Identifier: MIT
#include "network/server/transport/announcement_service.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/main_context.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using PlainJson = nlohmann::json;  // the announcements are parsed as any peer would

// A UDP socket on 127.0.0.1 and a free port that keeps what it receives.
class LoopbackSocket {
 public:
  // Port 0 lets the system pick a free port, which port() reads back. The source runs on the main
  // context, so datagrams reach `received` only while a test runs that loop.
  LoopbackSocket() {
    socket_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
    g_socket_set_blocking(socket_, FALSE);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    EXPECT_TRUE(g_socket_bind(socket_, address, FALSE, nullptr));
    g_object_unref(address);
    g_object_unref(loopback);
    source_ = g_socket_create_source(socket_, G_IO_IN, nullptr);
    // The callback holds a bare `this`, so the object must stay where it is until the destructor
    // removes the source.
    g_source_set_callback(source_, G_SOURCE_FUNC(&LoopbackSocket::onReadable), this, nullptr);
    g_source_attach(source_, mainContext());
  }
  // Destroying the source detaches it from the main context, so no callback can reach the dead
  // object; the unref then drops the reference kept here.
  ~LoopbackSocket() {
    g_source_destroy(source_);
    g_source_unref(source_);
    g_object_unref(socket_);
  }

  std::uint16_t port() const {
    GSocketAddress* local = g_socket_get_local_address(socket_, nullptr);
    const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
    g_object_unref(local);
    return port;
  }

  // Leaves through the receiving socket, so the service sees port() as the sender's port and a
  // reply sent back there would show up in `received`.
  void sendTo(std::uint16_t port, std::string_view bytes) { sendDatagram(socket_, "127.0.0.1", port, bytes); }

  std::vector<std::string> received;

 private:
  // Takes one datagram per call; if more are waiting the socket is still readable and the loop
  // calls again. Bytes past 2048 would be cut off. A failed receive records nothing, while an
  // empty datagram is kept as an empty string.
  static gboolean onReadable(GSocket* socket, GIOCondition, gpointer self) {
    char buffer[2048];
    const gssize size = g_socket_receive(socket, buffer, sizeof buffer, nullptr, nullptr);
    if (size >= 0) static_cast<LoopbackSocket*>(self)->received.emplace_back(buffer, static_cast<std::size_t>(size));
    return G_SOURCE_CONTINUE;
  }

  GSocket* socket_ = nullptr;
  GSource* source_ = nullptr;
};

// One call of the send hook, with its bytes already parsed.
struct Sent {
  std::string address;
  std::uint16_t port;
  PlainJson packet;
};

// Replaces the service's clock, interface listing, log and sending with hooks that record into the
// members below. The hooks read `addresses` and `failFor` when they are called, and they capture
// `this`, so a service must not outlive the fixture.
class ServerAnnouncement : public ::testing::Test {
 protected:
  ServerAnnouncement() {
    // Port 0 asks for a free listening port, so a test does not depend on a fixed one being
    // available.
    options.listenPort = 0;
    options.clock = clock;
    options.interfaces = [this] {
      std::vector<Ipv4InterfaceAddress> listed;
      for (const auto& address : addresses) {
        listed.push_back({.interfaceName = "eth0",
                          .address = address,
                          .loopback = address.starts_with("127."),
                          .linkLocal = address.starts_with("169.254.")});
      }
      return listed;
    };
    options.log = [this](std::string_view line) { logLines.emplace_back(line); };
    options.send = [this](GSocket* socket, const std::string& address, std::uint16_t port, std::string_view bytes) {
      // Recorded before the failure below, so failed attempts count in `sent` as well.
      sent.push_back(Sent{address, port, PlainJson::parse(bytes)});
      if (failFor == address) throw std::runtime_error("Network is unreachable");
      // Only loopback datagrams leave for real: a sandbox may refuse broadcasts.
      if (address.starts_with("127.")) sendDatagram(socket, address, port, bytes);
    };
  }

  // Address and magic of each recorded packet in sending order; the destination port is checked on
  // the way.
  std::vector<std::pair<std::string, std::string>> destinations() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& s : sent) {
      EXPECT_EQ(s.port, options.destinationPort);
      out.emplace_back(s.address, s.packet.at("magic").get<std::string>());
    }
    return out;
  }

  // Time moves only through advance(), so the periodic announcements come exactly when a test asks
  // for them.
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::vector<std::string> addresses;
  std::vector<Sent> sent;
  std::vector<std::string> logLines;
  // Destination whose sends throw; empty matches no address, so by default none fails.
  std::string failFor;
  ServerAnnouncementOptions options;
};

TEST_F(ServerAnnouncement, EachTickSendsBothMagicsToTheLimitedAndEachNetworkBroadcast) {
  addresses = {"192.168.1.20", "127.0.0.1", "10.0.0.5", "169.254.3.4", "255.255.255.1"};
  ServerAnnouncementService service(options);
  service.start("Caja Principal");

  const std::vector<std::pair<std::string, std::string>> expected{
      {"255.255.255.255", "TARVEXPOS_SERVER"}, {"255.255.255.255", "ZUVIN_SERVER"},
      {"192.168.1.255", "TARVEXPOS_SERVER"},   {"192.168.1.255", "ZUVIN_SERVER"},
      {"10.0.0.255", "TARVEXPOS_SERVER"},      {"10.0.0.255", "ZUVIN_SERVER"}};
  EXPECT_EQ(destinations(), expected);  // the announcement at start
  for (const auto& s : sent) {
    EXPECT_EQ(s.packet.at("name"), "Caja Principal");
    EXPECT_EQ(s.packet.at("port"), 8080);
  }

  sent.clear();
  // Pins the period from both sides: nothing at 2999 ms after the start, the whole round again at
  // 3000 ms.
  clock->advance(2999ms);
  EXPECT_TRUE(sent.empty());
  clock->advance(1ms);
  EXPECT_EQ(destinations(), expected);
  EXPECT_EQ(logLines.back(), "📢 Announcement sent to 10.0.0.255:45454");
}

TEST_F(ServerAnnouncement, StartsOnceLogsAndStopsEverything) {
  ServerAnnouncementService service(options);
  service.start(std::nullopt);
  const std::uint16_t port = service.listenPort();
  ASSERT_NE(port, 0);
  service.start("Another");  // already running: nothing changes

  EXPECT_EQ(service.serverName(), "Tarvex POS Server");
  EXPECT_EQ(service.listenPort(), port);
  // A second timer here would mean that the repeated start had scheduled its own announcements.
  EXPECT_EQ(clock->pendingTimers(), 1u);
  // With no interfaces listed there is just the limited broadcast, one packet per magic; a second
  // announcement from the repeated start would make four.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].packet.at("name"), "Tarvex POS Server");
  // The start lines must be the last ones logged, so a line written by the ignored second start
  // would shift this window and fail the comparison.
  const std::vector<std::string> startLines(logLines.end() - 4, logLines.end());
  EXPECT_EQ(startLines, (std::vector<std::string>{"✅ Server announcement service started",
                                                  "   Broadcasting on port: 45454", "   Server port: 8080",
                                                  "   Server name: Tarvex POS Server"}));

  logLines.clear();
  service.stop();
  EXPECT_FALSE(service.isRunning());
  EXPECT_EQ(service.listenPort(), 0);
  EXPECT_EQ(clock->pendingTimers(), 0u);
  EXPECT_EQ(logLines, std::vector<std::string>{"Server announcement service stopped"});

  logLines.clear();
  service.stop();
  EXPECT_TRUE(logLines.empty());
  service.start("Barra");  // it can start again
  EXPECT_TRUE(service.isRunning());
  EXPECT_EQ(service.serverName(), "Barra");
}

TEST_F(ServerAnnouncement, StopOnANeverStartedServiceLogsNothing) {
  {
    // The inner scope destroys the service before the log is checked, so its destructor must stay
    // silent too.
    ServerAnnouncementService service(options);
    service.stop();
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(ServerAnnouncement, ListenPortInUseFailsTheStart) {
  GSocket* holder = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
  GSocketAddress* any = g_inet_socket_address_new_from_string("0.0.0.0", 0);
  // Bound without address reuse and kept open until the end of the test, so the port stays taken
  // while the service tries to bind it.
  ASSERT_TRUE(g_socket_bind(holder, any, FALSE, nullptr));
  GSocketAddress* local = g_socket_get_local_address(holder, nullptr);
  options.listenPort = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));

  ServerAnnouncementService service(options);
  // A failed start must leave nothing behind: not running, no timer and no packet sent.
  EXPECT_THROW(service.start("Caja"), std::runtime_error);
  EXPECT_FALSE(service.isRunning());
  EXPECT_EQ(clock->pendingTimers(), 0u);
  EXPECT_TRUE(sent.empty());

  g_object_unref(local);
  g_object_unref(any);
  g_object_unref(holder);
}

TEST_F(ServerAnnouncement, SocketsReuseTheAddressButNotThePortAndStayOnTheLocalNetwork) {
  // Copies the fixture's hook before it is replaced; the new hook calls the copy, so packets are
  // still recorded.
  auto record = options.send;
  int checked = 0;
  options.send = [&](GSocket* socket, const std::string& address, std::uint16_t port, std::string_view bytes) {
    gint reuseAddress = -1;
    gint reusePort = -1;
    // A failed ASSERT leaves just this lambda, before `checked` is raised, so the count at the end
    // would fall short as well.
    ASSERT_TRUE(g_socket_get_option(socket, SOL_SOCKET, SO_REUSEADDR, &reuseAddress, nullptr));
    ASSERT_TRUE(g_socket_get_option(socket, SOL_SOCKET, SO_REUSEPORT, &reusePort, nullptr));
    EXPECT_NE(reuseAddress, 0);
    EXPECT_EQ(reusePort, 0);
    // A TTL of 1 keeps a datagram from being forwarded by a router.
    EXPECT_EQ(g_socket_get_ttl(socket), 1u);
    EXPECT_TRUE(g_socket_get_broadcast(socket));
    ++checked;
    record(socket, address, port, bytes);
  };
  ServerAnnouncementService service(options);
  service.start("Caja");
  EXPECT_EQ(checked, 2);
}

TEST_F(ServerAnnouncement, AFailedSendIsLoggedAndTheNextSendBindsANewSocket) {
  addresses = {"192.168.1.20", "10.0.0.5"};
  failFor = "192.168.1.255";
  std::vector<GSocket*> sockets;  // held, so that a new socket cannot take a freed one's place
  auto record = options.send;
  options.send = [&](GSocket* socket, const std::string& address, std::uint16_t port, std::string_view bytes) {
    // The extra reference also lets the test ask whether a socket is closed after the service has
    // dropped it; it is released at the end.
    sockets.push_back(G_SOCKET(g_object_ref(socket)));
    record(socket, address, port, bytes);
  };
  ServerAnnouncementService service(options);
  service.start("Caja");

  ASSERT_EQ(sockets.size(), 6u);
  EXPECT_EQ(sockets[0], sockets[2]);  // one socket until the failure
  EXPECT_TRUE(g_socket_is_closed(sockets[2]));
  EXPECT_NE(sockets[3], sockets[2]);  // the second packet to that network already gets a fresh one
  EXPECT_NE(sockets[4], sockets[3]);
  EXPECT_FALSE(g_socket_is_closed(sockets[5]));
  EXPECT_NE(std::find(logLines.begin(), logLines.end(),
                      "❌ Error sending to 192.168.1.255: Network is unreachable"),
            logLines.end());
  EXPECT_TRUE(service.isRunning());
  for (GSocket* socket : sockets) g_object_unref(socket);
}

TEST_F(ServerAnnouncement, AFailedInterfaceListingKeepsTheLimitedBroadcast) {
  // Throws inside start(), which must log the error and carry on with the one destination that
  // needs no interface.
  options.interfaces = []() -> std::vector<Ipv4InterfaceAddress> { throw std::runtime_error("no interfaces"); };
  ServerAnnouncementService service(options);
  service.start("Caja");
  EXPECT_EQ(destinations(), (std::vector<std::pair<std::string, std::string>>{
                                {"255.255.255.255", "TARVEXPOS_SERVER"}, {"255.255.255.255", "ZUVIN_SERVER"}}));
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "❌ Error listing interfaces for announce: no interfaces"),
            logLines.end());
}

TEST_F(ServerAnnouncement, DiscoveryRequestsGetAUnicastReplyOnTheReplyPort) {
  LoopbackSocket replies;  // stands for port 45454 of the asking machine
  LoopbackSocket asker;    // the request leaves from another port
  // Replies go to the destination port, not to the port the request came from, so it is pointed at
  // `replies` before the service is built.
  options.destinationPort = replies.port();
  ServerAnnouncementService service(options);
  service.start("Caja");
  // Drops the two packets announced at the start, so the count at the end covers the replies
  // alone.
  sent.clear();

  // Everything that is not a discovery request gets nothing; the valid request
  // sent last is answered only after they have all been read.
  for (std::string_view ignored : {"hello", R"({"magic":"TARVEXPOS_SERVER","name":"Other"})",
                                   R"({"magic":"zuvin_discover"})", R"({"magic":42})", R"(["ZUVIN_DISCOVER"])",
                                   "\xff\xfe", R"({"name":"no magic"})"}) {
    asker.sendTo(service.listenPort(), ignored);
  }
  asker.sendTo(service.listenPort(), R"({"magic":"ZUVIN_DISCOVER"})");
  testing::runUntil([&] { return !replies.received.empty(); }, 5s, "a reply");
  ASSERT_EQ(replies.received.size(), 1u);
  const PlainJson reply = PlainJson::parse(replies.received[0]);
  EXPECT_EQ(reply.at("magic"), "ZUVIN_SERVER");
  EXPECT_EQ(reply.at("name"), "Caja");
  EXPECT_EQ(reply.at("port"), 8080);
  // The asker's own port gets nothing, which shows that the reply did not simply go back to the
  // sender.
  EXPECT_TRUE(asker.received.empty());
  // Of the seven ignored datagrams three are logged as errors; the other four are passed over
  // without such a line.
  EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                          [](const std::string& l) { return l.starts_with("Error in DISCOVER handler: "); }),
            3);
  EXPECT_EQ(logLines.back(), "📤 Unicast reply sent to 127.0.0.1:" + std::to_string(replies.port()));
  EXPECT_EQ(logLines[logLines.size() - 2], "📥 DISCOVER (ZUVIN_DISCOVER) from 127.0.0.1:" +
                                              std::to_string(asker.port()) + " → respondiendo con unicast");

  // Unknown keys do not spoil a request, and the reply's magic follows the request's: this one is
  // answered with TARVEXPOS_SERVER, the earlier one with ZUVIN_SERVER.
  asker.sendTo(service.listenPort(), R"({"magic":"TARVEXPOS_DISCOVER","extra":true})");
  testing::runUntil([&] { return replies.received.size() == 2; }, 5s, "a second reply");
  EXPECT_EQ(PlainJson::parse(replies.received[1]).at("magic"), "TARVEXPOS_SERVER");
  // These two are the unicast replies, which pass through the same send hook; the clock was never
  // advanced, so no periodic announcement was due.
  EXPECT_EQ(sent.size(), 2u);  // no broadcast went out meanwhile
}

}  // namespace
}  // namespace tarvex
