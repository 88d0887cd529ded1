// SPDX-License-Identifier: MIT
#include "network/client/server_discovery_service.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/async/completion.h"
#include "core/async/main_context.h"
#include "network/client/server_status_probe.h"
#include "network/client/tcp_discovery_service.h"
#include "network/providers/server_discovery.h"
#include "network/server/transport/announcement_service.h"
#include "network/server/support/sync_server_fixture.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using PlainJson = nlohmann::json;  // the announcements are parsed as any peer would
using testing::ManualClock;

// The interface name is the same in each case, so a list can differ only by address and by the
// loopback flag.
Ipv4InterfaceAddress interfaceAt(std::string address, bool loopback = false) {
  return {.interfaceName = "eth0", .address = std::move(address), .loopback = loopback};
}

// Milliseconds since the epoch are the unit of the packets' timestamps and of the "lastSeen"
// entry.
std::int64_t epochMs(const Clock& clock) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
}

// A UDP socket on 127.0.0.1 that sends test datagrams.
class LoopbackSender {
 public:
  // Port 0 lets the system choose a free local port, so the sender cannot collide with the service
  // under test.
  LoopbackSender() : channel_(0) {}
  void sendTo(std::uint16_t port, std::string_view bytes) { sendDatagram(channel_.socket(), "127.0.0.1", port, bytes); }

 private:
  UdpChannel channel_;
};

// Questions of the scan that the test answers by hand.
struct HeldProbes {
  struct Question {
    std::string address;
    Completer<std::optional<DiscoveredServer>> answer;
  };
  // `inFlight` holds the questions still open, oldest first, `asked` keeps each address ever
  // asked, and `mostAtOnce` is the highest number that were open together.
  std::deque<Question> inFlight;
  std::vector<std::string> asked;
  std::size_t mostAtOnce = 0;

  // The returned function keeps a pointer to this object, so a HeldProbes has to outlive the scans
  // that use it.
  ServerProbe probe() {
    return [this](std::string address) -> Task<std::optional<DiscoveredServer>> {
      asked.push_back(address);
      Completer<std::optional<DiscoveredServer>> answer;
      // The queued copy of the completer and the one whose task is returned share one state, so
      // completing the queued copy later ends the wait of the scan's worker.
      inFlight.push_back({address, answer});
      mostAtOnce = std::max(mostAtOnce, inFlight.size());
      return answer.task();
    };
  }
  // The question leaves the queue before it is completed, so the one that takes its place is not
  // counted on top of it in mostAtOnce. Draining the loop then lets the freed worker ask its next
  // address before this returns.
  void answerFirst(std::optional<DiscoveredServer> server = std::nullopt) {
    auto question = std::move(inFlight.front());
    inFlight.pop_front();
    question.answer.complete(std::move(server));
    testing::drainPending();
  }
};

// Entries from the scan carry "clients" in their metadata, while those from packets carry
// "lastSeen". The tests use this to tell which source an entry came from.
DiscoveredServer scanned(const std::string& address, const std::string& name, int clients = 0) {
  return DiscoveredServer{name, address, 8080, {{"clients", std::to_string(clients)}}};
}

// Runs the real discovery service with its surroundings replaced: time comes from a manual clock,
// interfaces and scan answers from fields, and outgoing packets are recorded. A test sets the
// fields first and then calls startedService, since the service is built from `options` at that
// point.
class ServerDiscoveryTest : public ::testing::Test {
 protected:
  ServerDiscoveryTest() {
    options.listenPort = 0;
    options.clock = clock;
    // Reads the field at each call, so a test can set `interfaces` after this constructor has run.
    options.interfaces = [this] { return interfaces; };
    options.log = [this](std::string_view line) { logLines.emplace_back(line); };
    options.warn = [this](std::string_view line) { warnings.emplace_back(line); };
    // Every discover packet is recorded; it reaches the test's server (if
    // any) on the loopback, as a sandbox may refuse real broadcasts.
    options.send = [this](GSocket* socket, const std::string& address, std::uint16_t, std::string_view bytes) {
      // Keeps the address a packet was meant for and its magic, in the order of sending. Parsing
      // also makes the test fail on a packet that is not JSON or has no magic.
      sent.emplace_back(address, PlainJson::parse(bytes).at("magic").get<std::string>());
      if (deliverTo != 0) sendDatagram(socket, "127.0.0.1", deliverTo, bytes);
    };
    // Answers from the map at once, so a whole pass over 254 addresses finishes without waiting.
    // An address that is not in the map counts as no server.
    options.scan.probe = [this](std::string address) -> Task<std::optional<DiscoveredServer>> {
      scannedAddresses.push_back(address);
      const auto found = scanAnswers.find(address);
      return readyTask(found == scanAnswers.end() ? std::nullopt : std::optional(found->second));
    };
  }

  std::shared_ptr<ServerDiscoveryService> startedService() {
    auto service = std::make_shared<ServerDiscoveryService>(options);
    testing::runUntilComplete(service->startDiscovery());
    // Listening begins only after the start has completed, so `published` lacks the list of the
    // scan pass made at start. The counts checked in the tests rely on this.
    lists = service->servers().listen([this](const std::vector<DiscoveredServer>& list) { published.push_back(list); });
    return service;
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::vector<Ipv4InterfaceAddress> interfaces;
  std::map<std::string, DiscoveredServer> scanAnswers;
  std::vector<std::string> scannedAddresses;
  std::vector<std::pair<std::string, std::string>> sent;
  // While this is 0, discover packets are recorded but go nowhere.
  std::uint16_t deliverTo = 0;
  std::vector<std::string> logLines;
  std::vector<std::string> warnings;
  ServerDiscoveryOptions options;
  std::vector<std::vector<DiscoveredServer>> published;
  // Declared last and therefore destroyed first, before the `published` vector that its callback
  // writes to.
  Subscription lists;
};

// The real announcement service of a server, on free ports, its packets sent
// over the loopback.
struct LoopbackAnnouncement {
  LoopbackAnnouncement(std::uint16_t clientPort, bool broadcasts) {
    ServerAnnouncementOptions options;
    options.listenPort = 0;
    options.destinationPort = clientPort;
    options.clock = clock;
    options.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
    options.log = [](std::string_view) {};
    options.send = [broadcasts](GSocket* socket, const std::string& address, std::uint16_t port,
                                std::string_view bytes) {
      const bool unicast = address == "127.0.0.1";
      if (unicast || broadcasts) sendDatagram(socket, "127.0.0.1", port, bytes);
    };
    service = std::make_unique<ServerAnnouncementService>(options);
  }
  // Separate from the fixture's clock, so advancing the client's time does not make the server
  // announce itself again.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<ServerAnnouncementService> service;
};

TEST_F(ServerDiscoveryTest, FindsAServerAnnouncedOnTheLoopback) {
  auto discovery = startedService();
  ASSERT_NE(discovery->listenPort(), 0);
  LoopbackAnnouncement server(discovery->listenPort(), /*broadcasts=*/true);
  server.service->start("Caja Principal");

  testing::runUntil([&] { return !discovery->discoveredServers().empty(); }, 5s, "the announced server");
  // Waiting for two lists makes sure both packets were taken in. They name the same address and
  // port, so the table must still hold one entry.
  testing::runUntil([&] { return published.size() >= 2; }, 5s, "both magics");  // current and legacy packet
  ASSERT_EQ(discovery->discoveredServers().size(), 1u);
  const DiscoveredServer& found = discovery->discoveredServers()[0];
  EXPECT_EQ(found.name, "Caja Principal");
  EXPECT_EQ(found.ipAddress, "127.0.0.1");
  EXPECT_EQ(found.port, 8080);
  EXPECT_EQ(found.url(), "ws://127.0.0.1:8080/ws");
  EXPECT_EQ(found.text(), "DiscoveredServer(Caja Principal at 127.0.0.1:8080)");
  const auto lastSeen = std::stoll(found.metadata.at("lastSeen"));
  // The tolerance is 60000 ms, so the entry's time must lie within a minute of the real time.
  EXPECT_NEAR(static_cast<double>(lastSeen), static_cast<double>(epochMs(*systemClock())), 60000.0);
  EXPECT_EQ(published.back(), discovery->discoveredServers());
}

TEST_F(ServerDiscoveryTest, DiscoverPacketsGoEverywhereAndGetTheServersAnswer) {
  interfaces = {interfaceAt("192.168.7.20"), interfaceAt("127.0.0.1", /*loopback=*/true), interfaceAt("10.1.2.3")};
  auto discovery = startedService();
  const std::vector<std::pair<std::string, std::string>> cycle{
      {"255.255.255.255", "TARVEXPOS_DISCOVER"}, {"255.255.255.255", "ZUVIN_DISCOVER"},
      {"192.168.7.255", "TARVEXPOS_DISCOVER"},   {"192.168.7.255", "ZUVIN_DISCOVER"},
      {"10.1.2.255", "TARVEXPOS_DISCOVER"},      {"10.1.2.255", "ZUVIN_DISCOVER"}};
  EXPECT_EQ(sent, cycle);  // at start

  // This server does not announce itself: only its answers reach the client.
  LoopbackAnnouncement server(discovery->listenPort(), /*broadcasts=*/false);
  server.service->start("Barra");
  // Set only after the first cycle has been sent, so the answer found below comes from the second.
  deliverTo = server.service->listenPort();
  sent.clear();
  // Pins the period at 3 seconds: nothing at 2999 ms, a whole cycle one millisecond later.
  clock->advance(2999ms);
  EXPECT_TRUE(sent.empty());
  clock->advance(1ms);
  EXPECT_EQ(sent, cycle);
  // Two interfaces in two cycles give four warnings, so index 2 is the first warning of the second
  // cycle.
  ASSERT_EQ(warnings.size(), 4u);  // at every cycle, for every address
  EXPECT_EQ(warnings[2],
            "Broadcast address calculated assuming /24 mask for 192.168.7.20. Discovery may fail on networks with "
            "different subnet masks.");

  testing::runUntil([&] { return !discovery->discoveredServers().empty(); }, 5s, "the server's answer");
  EXPECT_EQ(discovery->discoveredServers()[0].name, "Barra");
  EXPECT_EQ(discovery->discoveredServers()[0].key(), "127.0.0.1:8080");
}

TEST_F(ServerDiscoveryTest, OnlyWellFormedServerPacketsEnterTheTable) {
  auto discovery = startedService();
  LoopbackSender sender;
  // Taken from the client's own clock, so no packet is rejected or dropped for its age.
  const std::string ts = std::to_string(epochMs(*clock));
  for (const std::string& packet : std::vector<std::string>{
           R"({"magic":"TARVEXPOS_SERVER","name":"Caja","port":9001,"timestamp":)" + ts + "}",
           R"({"magic":"TARVEXPOS_DISCOVER"})",                                                    // a client's
           R"({"magic":"ZUVIN_DISCOVER","name":"x","port":9002,"timestamp":)" + ts + "}",          // still a client's
           R"({"magic":"TARVEXPOS_SERVER","name":"x","port":9003.0,"timestamp":)" + ts + "}",      // port not an integer
           R"({"magic":"TARVEXPOS_SERVER","name":"x","port":9004})",                              // no timestamp
           R"({"magic":"TARVEXPOS_SERVER","name":null,"port":9005,"timestamp":)" + ts + "}",       // no name
           R"({"magic":"TARVEXPOS_SERVER","name":7,"port":9006,"timestamp":)" + ts + "}",          // name not a text
           R"({"magic":"TARVEXPOS_SERVER","name":"x","port":70000,"timestamp":)" + ts + "}",       // not a port
           R"({"magic":"OTHER_SERVER","name":"x","port":9007,"timestamp":)" + ts + "}",            // unknown magic
           R"(["TARVEXPOS_SERVER"])", "\xff\xfe", "not json",
           R"({"magic":"ZUVIN_SERVER","name":"Barra","port":9008,"timestamp":)" + ts + "}",        // legacy: accepted
           R"({"magic":"TARVEXPOS_SERVER","name":"Caja 2","port":9001,"timestamp":)" + ts + "}",   // replaces in place
           R"({"magic":"TARVEXPOS_SERVER","name":"Fin","port":9009,"timestamp":)" + ts + "}"}) {
    sender.sendTo(discovery->listenPort(), packet);
  }
  // The last packet is a valid one, so once its entry is there the packets sent before it have
  // been handled too, and the check that nothing else got in is meaningful.
  testing::runUntil([&] { return discovery->discoveredServers().size() == 3; }, 5s, "the last packet");
  testing::drainPending();
  std::vector<std::string> table;
  for (const auto& server : discovery->discoveredServers()) table.push_back(server.name + "@" + server.key());
  // "Caja 2" has the address and port of "Caja", so it takes over the first place instead of being
  // added at the end.
  EXPECT_EQ(table, (std::vector<std::string>{"Caja 2@127.0.0.1:9001", "Barra@127.0.0.1:9008", "Fin@127.0.0.1:9009"}));
  // The four accepted packets are Caja, Barra, Caja 2 and Fin; a replacement publishes a list as
  // well.
  EXPECT_EQ(published.size(), 4u);  // one list per accepted packet
  EXPECT_NE(std::find(logLines.begin(), logLines.end(),
                      "Server packet missing required fields: name=x, port=9004, timestamp=null"),
            logLines.end());
  // Broken packets must not end the listening.
  EXPECT_TRUE(discovery->isRunning());
}

TEST_F(ServerDiscoveryTest, PacketsWinOverTheScanAndTheSweepDropsWhatWasNotHeardFrom) {
  interfaces = {interfaceAt("127.0.0.1")};  // a test interface: its /24 is scanned
  // The first answer shares address and port 8080 with the packet sent below, so the two sources
  // compete for one entry. The second is known only to the scan.
  scanAnswers = {{"127.0.0.1", scanned("127.0.0.1", "Scanned", 3)}, {"127.0.0.9", scanned("127.0.0.9", "Cocina", 1)}};
  auto discovery = startedService();
  // A /24 without its .0 and .255 addresses leaves 254.
  ASSERT_EQ(scannedAddresses.size(), 254u);  // the pass at start
  EXPECT_EQ(scannedAddresses.front(), "127.0.0.1");
  EXPECT_EQ(scannedAddresses.back(), "127.0.0.254");
  ASSERT_EQ(discovery->discoveredServers().size(), 2u);

  LoopbackSender sender;
  // The sweep comes 30 seconds after the start. The timestamps are counted back from that moment,
  // so one packet will be exactly 60000 ms old and the other 60001.
  const std::int64_t sweepAt = epochMs(*clock) + 30000;
  auto packet = [](const std::string& name, int port, std::int64_t timestamp) {
    return R"({"magic":"TARVEXPOS_SERVER","name":")" + name + R"(","port":)" + std::to_string(port) +
           R"(,"timestamp":)" + std::to_string(timestamp) + "}";
  };
  sender.sendTo(discovery->listenPort(), packet("Caja", 8080, sweepAt - 60000));  // kept: not more than 60 s
  sender.sendTo(discovery->listenPort(), packet("Vieja", 9000, sweepAt - 60001));
  // The packet for port 8080 replaces "Scanned" and only "Vieja" adds an entry, so the size of 3
  // is reached when the second packet is in.
  testing::runUntil([&] { return discovery->discoveredServers().size() == 3; }, 5s, "both packets");

  // The packet replaced the scan's entry, and the next passes keep it.
  clock->advance(20s);
  // A pass runs at start and again every 10 seconds, so three have run after 20 seconds, each
  // asking 254 addresses.
  EXPECT_EQ(scannedAddresses.size(), 3 * 254u);
  auto names = [](const std::vector<DiscoveredServer>& list) {
    std::vector<std::string> out;
    for (const auto& server : list) out.push_back(server.name);
    return out;
  };
  EXPECT_EQ(names(discovery->discoveredServers()), (std::vector<std::string>{"Caja", "Cocina", "Vieja"}));
  // Still exactly the packet's metadata: had a later pass overwritten or merged the entry,
  // "clients" would show up here.
  EXPECT_EQ(discovery->discoveredServers()[0].metadata,
            (std::map<std::string, std::string>{{"lastSeen", std::to_string(sweepAt - 60000)}}));

  // At 30 s the sweep drops the old packet and the scan-only entry; the scan
  // pass right after brings that one back.
  published.clear();
  // Sweep and scan pass fall due at the same moment and the sweep must act first. Caja is exactly
  // 60 seconds old and stays, Vieja is one millisecond over and goes, and Cocina goes because no
  // packet ever named it.
  clock->advance(10s);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(names(published[0]), std::vector<std::string>{"Caja"});
  EXPECT_EQ(names(published[1]), (std::vector<std::string>{"Caja", "Cocina"}));
}

TEST_F(ServerDiscoveryTest, StoppingDuringAScanDiscardsItAndAsksNoFurtherAddress) {
  interfaces = {interfaceAt("10.0.0.5")};
  HeldProbes probes;
  options.scan.probe = probes.probe();
  // The start completes although no question has been answered, so it does not wait for the scan.
  auto discovery = startedService();
  ASSERT_EQ(probes.inFlight.size(), 32u);

  // Stopping closes the socket, which shows as port 0, and cancels each timer, but the 32
  // questions already asked remain open.
  discovery->stopDiscovery();
  EXPECT_FALSE(discovery->isRunning());
  EXPECT_EQ(discovery->listenPort(), 0);
  EXPECT_EQ(clock->pendingTimers(), 0u);
  while (!probes.inFlight.empty()) probes.answerFirst(scanned(probes.inFlight.front().address, "Tarde"));
  // Answers that come after the stop neither lead to new questions nor enter the table, even
  // though each of them names a server.
  EXPECT_EQ(probes.asked.size(), 32u);
  EXPECT_TRUE(published.empty());
  EXPECT_TRUE(discovery->discoveredServers().empty());
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "Server discovery stopped"), logLines.end());

  // It starts again, with a fresh scan.
  testing::runUntilComplete(discovery->startDiscovery());
  EXPECT_TRUE(discovery->isRunning());
  // The new scan asks its own first 32 addresses, 32 + 32 = 64 in all.
  EXPECT_EQ(probes.asked.size(), 64u);
  // A stop can be followed by a new start, but dispose is final: the start below completes without
  // an error and leaves the service stopped.
  discovery->dispose();
  while (!probes.inFlight.empty()) probes.answerFirst();
  testing::runUntilComplete(discovery->startDiscovery());  // disposed: never again
  EXPECT_FALSE(discovery->isRunning());
}

TEST_F(ServerDiscoveryTest, APortThatCannotBeBoundFailsTheStartAfterThreeAttempts) {
  // This socket takes a port chosen by the system and holds it until the end of the test, without
  // address reuse, so each bind attempt of the service fails.
  GSocket* holder = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
  GSocketAddress* any = g_inet_socket_address_new_from_string("0.0.0.0", 0);
  ASSERT_TRUE(g_socket_bind(holder, any, FALSE, nullptr));
  GSocketAddress* local = g_socket_get_local_address(holder, nullptr);
  options.listenPort = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));

  auto discovery = std::make_shared<ServerDiscoveryService>(options);
  bool failed = false;
  // The service and the flag are parameters and not captures: parameters live in the coroutine's
  // frame, while captures would die with the temporary lambda at the first suspension.
  spawn([](std::shared_ptr<ServerDiscoveryService> service, bool& failed) -> Task<void> {
    try {
      auto start = service->startDiscovery();
      co_await std::move(start);
    } catch (const std::runtime_error&) {
      failed = true;
    }
  }(discovery, failed));
  // The attempts come at 0, 250 and 500 ms. Only the third failure ends the start with an
  // exception, so the flag stays false up to then.
  EXPECT_FALSE(failed);
  clock->advance(249ms);
  testing::drainPending();
  EXPECT_FALSE(failed);
  clock->advance(1ms);
  testing::drainPending();
  EXPECT_FALSE(failed);  // the third attempt comes 250 ms after the second
  clock->advance(250ms);
  testing::runUntil([&] { return failed; }, 5s, "the failed start");
  EXPECT_FALSE(discovery->isRunning());
  // After giving up, the service leaves no timer behind, and no discover packet was sent.
  EXPECT_EQ(clock->pendingTimers(), 0u);
  EXPECT_TRUE(sent.empty());

  g_object_unref(local);
  g_object_unref(any);
  g_object_unref(holder);
}

TEST_F(ServerDiscoveryTest, TheStateHolderStartsOnceFollowsTheListsAndEmptiesAtStop) {
  interfaces = {interfaceAt("10.0.0.5")};
  scanAnswers = {{"10.0.0.8", scanned("10.0.0.8", "Caja", 1)}};
  // `made` counts the services the factory built, and the weak pointer shows whether the holder
  // still keeps the last one alive.
  int made = 0;
  std::weak_ptr<ServerDiscoveryService> last;
  auto holder = std::make_shared<ServerDiscovery>([&] {
    ++made;
    auto service = std::make_shared<ServerDiscoveryService>(options);
    last = service;
    return service;
  });
  holder->stopDiscovery();  // nothing runs: still an empty list
  EXPECT_TRUE(holder->state().empty());

  testing::runUntilComplete(holder->startDiscovery());
  // A second start while one runs must neither build another service nor scan again, hence one
  // service and 254 addresses.
  testing::runUntilComplete(holder->startDiscovery());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(scannedAddresses.size(), 254u);
  clock->advance(10s);  // the scan pass after the subscription
  ASSERT_EQ(holder->state().size(), 1u);
  EXPECT_EQ(holder->state()[0].name, "Caja");

  holder->stopDiscovery();
  EXPECT_TRUE(holder->state().empty());
  EXPECT_TRUE(last.expired());  // disposed and dropped
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST_F(ServerDiscoveryTest, TheStateHolderKeepsItsListWhenTheStartFails) {
  GSocket* holderSocket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
  GSocketAddress* any = g_inet_socket_address_new_from_string("0.0.0.0", 0);
  ASSERT_TRUE(g_socket_bind(holderSocket, any, FALSE, nullptr));
  GSocketAddress* local = g_socket_get_local_address(holderSocket, nullptr);
  options.listenPort = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
  int made = 0;
  auto holder = std::make_shared<ServerDiscovery>([&] {
    ++made;
    return std::make_shared<ServerDiscoveryService>(options);
  });
  bool done = false;
  spawn([](std::shared_ptr<ServerDiscovery> holder, bool& done) -> Task<void> {
    // The service's own start throws after three attempts, but the holder's completes normally, so
    // no handler is needed here.
    auto start = holder->startDiscovery();
    co_await std::move(start);  // never fails
    done = true;
  }(holder, done));
  // The first attempt was made by the spawn above. Each turn of the loop moves the clock to the
  // next one, at 250 and 500 ms.
  for (int attempt = 2; attempt <= 3; ++attempt) {
    testing::drainPending();
    clock->advance(250ms);
  }
  testing::runUntil([&] { return done; }, 5s, "the failed start");
  EXPECT_TRUE(holder->state().empty());
  // The failed service was forgotten: a later start tries again.
  spawn([](std::shared_ptr<ServerDiscovery> holder) -> Task<void> {
    auto start = holder->startDiscovery();
    co_await std::move(start);
  }(holder));
  // A second call of the factory shows that the failed service was not used again.
  EXPECT_EQ(made, 2);
  holder->stopDiscovery();  // while that start waits for its next attempt
  clock->advance(250ms);
  testing::drainPending();
  EXPECT_EQ(clock->pendingTimers(), 0u);  // it gave up without another attempt
  EXPECT_TRUE(holder->state().empty());

  g_object_unref(local);
  g_object_unref(any);
  g_object_unref(holderSocket);
}

TEST(TcpDiscovery, CandidatesAreEachSlash24OnceWithoutItsNetworkAndBroadcastAddresses) {
  TcpDiscoveryOptions options;
  options.interfaces = [] {
    return std::vector<Ipv4InterfaceAddress>{interfaceAt("192.168.1.20"), interfaceAt("127.0.0.1", true),
                                             interfaceAt("192.168.1.30"), interfaceAt("10.0.0.5")};
  };
  const auto candidates = TcpDiscoveryService(options).candidateAddresses();
  ASSERT_EQ(candidates.size(), 508u);
  EXPECT_EQ(candidates[0], "192.168.1.1");
  EXPECT_EQ(candidates[253], "192.168.1.254");
  EXPECT_EQ(candidates[254], "10.0.0.1");
  EXPECT_EQ(candidates[507], "10.0.0.254");

  std::vector<std::string> logged;
  options.log = [&](std::string_view line) { logged.emplace_back(line); };
  // A failure to list the interfaces is logged and gives an empty result; it does not reach the
  // caller of scan().
  options.interfaces = []() -> std::vector<Ipv4InterfaceAddress> { throw std::runtime_error("no interfaces"); };
  EXPECT_TRUE(testing::runUntilComplete(TcpDiscoveryService(options).scan()).empty());
  EXPECT_EQ(logged, std::vector<std::string>{"TcpDiscovery: Error listing interfaces: no interfaces"});
}

TEST(TcpDiscovery, AtMost32QuestionsAtATimeInCandidateOrderUntilStopped) {
  HeldProbes probes;
  std::vector<std::string> logged;
  TcpDiscoveryOptions options;
  options.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{interfaceAt("10.0.0.5")}; };
  options.probe = probes.probe();
  options.log = [&](std::string_view line) { logged.emplace_back(line); };
  TcpDiscoveryService scanner(options);

  std::optional<std::vector<DiscoveredServer>> result;
  spawn([](TcpDiscoveryService& scanner, std::optional<std::vector<DiscoveredServer>>& result) -> Task<void> {
    auto scan = scanner.scan();
    result = co_await std::move(scan);
  }(scanner, result));
  // Both checks hold before the event loop has run: the scan logs its start and asks its first 32
  // addresses at once.
  EXPECT_EQ(logged, std::vector<std::string>{"TcpDiscovery: Scanning 254 IPs on port 8080 (max 32 concurrent)"});
  ASSERT_EQ(probes.inFlight.size(), 32u);
  EXPECT_EQ(probes.asked.back(), "10.0.0.32");

  probes.answerFirst(scanned("10.0.0.1", "Uno"));  // a worker that is free takes the next address
  EXPECT_EQ(probes.asked.back(), "10.0.0.33");
  for (int i = 0; i < 100; ++i) probes.answerFirst(i == 50 ? std::optional(scanned("10.0.0.52", "Dos")) : std::nullopt);
  // 32 at the beginning, one after the first answer and 100 from the loop make 133, since each
  // answer frees a worker for one more address.
  EXPECT_EQ(probes.asked.size(), 133u);
  EXPECT_EQ(probes.mostAtOnce, 32u);

  // After a stop the open questions can still be answered, but no new address is asked. The
  // scanner itself returns what it had found; it is the discovery service that discards the
  // result.
  scanner.stop();
  while (!probes.inFlight.empty()) probes.answerFirst();
  testing::runUntil([&] { return result.has_value(); }, 5s, "the stopped scan");
  EXPECT_EQ(probes.asked.size(), 133u);
  ASSERT_EQ(result->size(), 2u);
  EXPECT_EQ((*result)[1].name, "Dos");
  EXPECT_EQ(logged.back(), "TcpDiscovery: Found 2 server(s)");
}

TEST(ServerStatusAnswer, OnlyAnOkObjectOfTheRightKindsIsAServer) {
  struct Case {
    std::string body;
    std::optional<DiscoveredServer> server;
  };
  const std::string at = "10.0.0.7";
  // A missing or null field gets a default: 0 clients, and a name built from the address. A field
  // of the wrong kind, such as 2.0 or "2" for clients, rejects the whole answer, as do a status
  // other than "ok" and a body that is not valid JSON or UTF-8.
  for (const Case& c : std::vector<Case>{
           {R"({"status":"ok","clients":2,"name":"Caja"})", DiscoveredServer{"Caja", at, 8443, {{"clients", "2"}}}},
           {R"({"status":"ok"})", DiscoveredServer{"Tarvex POS Server (10.0.0.7)", at, 8443, {{"clients", "0"}}}},
           {R"({"status":"ok","clients":null,"name":null})",
            DiscoveredServer{"Tarvex POS Server (10.0.0.7)", at, 8443, {{"clients", "0"}}}},
           {R"({"status":"down","name":"Caja"})", std::nullopt},
           {R"({"name":"Caja"})", std::nullopt},
           {R"({"status":"ok","clients":2.0})", std::nullopt},
           {R"({"status":"ok","clients":"2"})", std::nullopt},
           {R"({"status":"ok","name":5})", std::nullopt},
           {R"(["ok"])", std::nullopt},
           {"<html>ok</html>", std::nullopt},
           {"", std::nullopt},
           {"{\"status\":\"ok\",\"name\":\"\xff\"}", std::nullopt}}) {
    EXPECT_EQ(serverFromStatusAnswer(at, 8443, c.body), c.server) << c.body;
  }
}

// A TCP port that takes connections into its backlog and never answers.
class SilentListener {
 public:
  // Listening without ever accepting is enough for a client to connect, because the system
  // completes the connection in the backlog. The caller then waits for an answer that does not
  // come.
  SilentListener() {
    socket_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GSocketAddress* address = g_inet_socket_address_new_from_string("127.0.0.1", 0);
    EXPECT_TRUE(g_socket_bind(socket_, address, TRUE, nullptr));
    EXPECT_TRUE(g_socket_listen(socket_, nullptr));
    g_object_unref(address);
  }
  // Dropping the last reference closes the socket, so the port stops listening. The last test uses
  // this to get a port that nobody serves.
  ~SilentListener() { g_object_unref(socket_); }
  int port() const {
    GSocketAddress* local = g_socket_get_local_address(socket_, nullptr);
    const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
    g_object_unref(local);
    return port;
  }
  // On a listening socket readable input means that a connection waits to be accepted. The check
  // does not accept it.
  bool hasCaller() const { return g_socket_condition_check(socket_, G_IO_IN) != 0; }

 private:
  GSocket* socket_ = nullptr;
};

TEST(ServerStatusProbeLimit, AServerThatNeverAnswersCountsAsNoneWhenTheLimitPasses) {
  auto clock = std::make_shared<ManualClock>();
  SilentListener silent;
  // The outer optional tells whether the probe has ended, the inner one is its answer, so "not
  // finished" and "finished without a server" stay distinct.
  std::optional<std::optional<DiscoveredServer>> outcome;
  spawn([](std::shared_ptr<ManualClock> clock, int port,
           std::optional<std::optional<DiscoveredServer>>& outcome) -> Task<void> {
    auto probe = probeServerStatus("127.0.0.1", port, clock, 500ms);
    outcome = co_await std::move(probe);
  }(clock, silent.port(), outcome));
  // The clock moves only once the connection is there, so the limit runs out while the probe waits
  // for the answer and not before it has connected.
  testing::runUntil([&] { return silent.hasCaller(); }, 5s, "the probe's connection");
  clock->advance(499ms);
  testing::drainPending();
  EXPECT_FALSE(outcome.has_value());
  clock->advance(1ms);
  testing::runUntil([&] { return outcome.has_value(); }, 5s, "the probe's end");
  EXPECT_EQ(*outcome, std::nullopt);
  // The timer of the limit must not outlive the probe.
  EXPECT_EQ(clock->pendingTimers(), 0u);
}

class ServerStatusProbe : public testing::SyncServerFixture {};

TEST_F(ServerStatusProbe, TheScanOfTheLoopbackNetworkFindsTheRealServer) {
  startServer("Caja Central");
  const int port = server->port();
  TcpDiscoveryOptions options;
  options.port = port;
  options.clock = clock;
  // The loopback flag is left unset on purpose of the scan: a flagged interface would be skipped
  // and there would be no candidates.
  options.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{interfaceAt("127.0.0.1")}; };
  options.log = [](std::string_view) {};
  // Every 127.0.0.x reaches the server; one real question is enough.
  std::vector<std::string> asked;
  options.probe = [&, port](std::string address) -> Task<std::optional<DiscoveredServer>> {
    asked.push_back(address);
    // Without this shortcut the one server would be found again under each further 127.0.0.x
    // address, and the expected list has a single entry.
    if (address != "127.0.0.1") return readyTask(std::optional<DiscoveredServer>());
    return probeServerStatus(std::move(address), port, clock, 500ms);
  };
  TcpDiscoveryService scanner(options);
  const auto found = testing::runUntilComplete(scanner.scan());
  EXPECT_EQ(asked.size(), 254u);
  // The name and the client count come from the running server's status answer; no client is
  // connected, hence "0".
  EXPECT_EQ(found, (std::vector<DiscoveredServer>{{"Caja Central", "127.0.0.1", port, {{"clients", "0"}}}}));

  // Where nothing listens, nothing is found.
  int closedPort = 0;
  {
    // The listener lives only in this block. Its port is read while it is open and is closed again
    // by the time the probe asks it.
    SilentListener gone;
    closedPort = gone.port();
  }
  EXPECT_EQ(testing::runUntilComplete(probeServerStatus("127.0.0.1", closedPort, clock, 500ms)), std::nullopt);
}

}  // namespace
}  // namespace tarvex
