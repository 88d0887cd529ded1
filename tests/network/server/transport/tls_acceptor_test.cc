// SPDX-License-Identifier: MIT
// Accepting clients: the caps on connections from one address and in all
// (the waiting connection that proved least makes room), no handshake before
// the client speaks, the pause when the process runs out of
// descriptors, and sockets that send without delay and load no trust store.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include "network/server/transport/server_certificate.h"
#include "network/server/transport/shared_listening_socket.h"
#include "network/server/support/tls_test_peer.h"
#include "network/server/transport/tls_acceptor.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;

class TlsAcceptorTest : public ::testing::Test {
 protected:
  ~TlsAcceptorTest() override {
    acceptor.reset();
    for (GIOStream* stream : handedOn) g_object_unref(stream);
    for (int fd : clients) ::close(fd);
  }

  void start(TlsAcceptor::Options options) {
    GSocket* listening = openSharedListeningSocket(0);
    port = localPortOf(listening);
    acceptor = std::make_unique<TlsAcceptor>(listening, certificate.tlsCertificate(), clock, options,
                                             [this](GIOStream* tls, GSocketAddress*, GSocketAddress*) {
                                               handedOn.push_back(G_IO_STREAM(g_object_ref(tls)));
                                             });
    g_object_unref(listening);
  }

  /// A TCP connection from `from` that sends nothing (the server's handshake waits).
  int plainClient(const char* from) {
    const int fd = testing::connectPlain(port, from);
    clients.push_back(fd);
    return fd;
  }

  /// The client's address as the server sees it.
  static GSocketAddress* remoteOf(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    return g_socket_address_new_from_native(&local, sizeof local);
  }

  /// Whether the server has closed the connection by now (what it sent is dropped).
  static bool closedNow(int fd) {
    char buffer[256];
    ssize_t read = 0;
    while ((read = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
    }
    return read == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
  }
  /// Waits for the server to close the connection; false only on a hang.
  static bool closedByServer(int fd) { return testing::pumpInStepsUntil([fd] { return closedNow(fd); }); }

  void requestRead(int fd) {
    GSocketAddress* remote = remoteOf(fd);
    acceptor->requestRead(remote);
    g_object_unref(remote);
  }

  testing::TemporaryFolder folder;
  ServerCertificate certificate = ServerCertificate::loadOrCreate(folder.path(), "Caja");
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  int port = 0;
  std::unique_ptr<TlsAcceptor> acceptor;
  std::vector<GIOStream*> handedOn;
  std::vector<int> clients;
};

TEST_F(TlsAcceptorTest, OneAddressHasItsCapAndANewcomerBeyondTheWholeTakesTheOldestWaitingPlace) {
  start({.maxConnections = 4, .maxConnectionsPerPeer = 2});
  const int first = plainClient("127.0.0.2");
  const int second = plainClient("127.0.0.2");
  runUntil([&] { return acceptor->connectionCount() == 2; }, 5s, "two accepted");
  EXPECT_TRUE(closedByServer(plainClient("127.0.0.2")));  // a third from the address
  EXPECT_EQ(acceptor->connectionCount(), 2u);

  const int third = plainClient("127.0.0.3");
  const int fourth = plainClient("127.0.0.3");
  runUntil([&] { return acceptor->connectionCount() == 4; }, 5s, "four accepted");
  const int fifth = plainClient("127.0.0.4");
  EXPECT_TRUE(closedByServer(first));  // the oldest waiting one made room
  // Decided in the same step as that close: the others are open now or never.
  EXPECT_FALSE(closedNow(fifth));
  EXPECT_FALSE(closedNow(second));
  EXPECT_EQ(acceptor->connectionCount(), 4u);

  // Once every connection is being served, a newcomer is refused instead.
  for (int fd : {second, third, fourth, fifth}) requestRead(fd);
  EXPECT_TRUE(closedByServer(plainClient("127.0.0.5")));
  for (int fd : {second, third, fourth, fifth}) EXPECT_FALSE(closedNow(fd));
  EXPECT_EQ(acceptor->connectionCount(), 4u);
}

// Past the cap a newcomer takes the place of the connection that has proved
// least, not of the oldest: a place holder from which nothing came for a
// while goes before one silent since its handshake, then one just accepted
// that has not spoken yet, one in its handshake, one kept alive since an
// answer, and last one from an address that has signed in.
TEST_F(TlsAcceptorTest, ANewcomerBeyondTheWholeTakesThePlaceOfTheConnectionThatProvedLeast) {
  start({.maxConnections = 7});
  auto signedIn = testing::TlsTestPeer::connect(port, "127.0.0.6");
  runUntil([&] { return handedOn.size() == 1; }, 5s, "the signed-in one handed on");
  GSocketAddress* signedInAddress = signedIn->localAddress();
  acceptor->requestRead(signedInAddress);
  acceptor->upgraded(signedInAddress);
  acceptor->signedIn(signedInAddress);
  g_object_unref(signedInAddress);
  const int ofTheShop = plainClient("127.0.0.6");
  auto keptAlive = testing::TlsTestPeer::connect(port, "127.0.0.3");
  runUntil([&] { return handedOn.size() == 2; }, 5s, "the kept-alive one handed on");
  GSocketAddress* keptAliveAddress = keptAlive->localAddress();
  acceptor->requestRead(keptAliveAddress);
  acceptor->answerDone(keptAliveAddress);
  g_object_unref(keptAliveAddress);
  const int inHandshake = plainClient("127.0.0.4");
  ASSERT_EQ(::send(inHandshake, "\x16\x03\x01", 3, 0), 3);  // the start of a ClientHello, and no more
  runUntil([&] { return acceptor->handshakesUnderWay() == 1; }, 5s, "the handshake to start");
  auto silentSinceHandshake = testing::TlsTestPeer::connect(port, "127.0.0.5");
  runUntil([&] { return handedOn.size() == 3; }, 5s, "the silent one's handshake to end on the server too");
  const int holdingAPlace = plainClient("127.0.0.2");
  runUntil([&] { return acceptor->connectionCount() == 6; }, 5s, "six accepted");
  clock->advance(TlsAcceptor::Options{}.silenceAllowance);
  const int justArrived = plainClient("127.0.0.7");
  runUntil([&] { return acceptor->connectionCount() == 7; }, 5s, "seven accepted");

  // Each newcomer is being served before the next comes: the places it takes are the others'.
  const std::vector<std::function<bool()>> cutInTurn = {
      [&] { return closedByServer(holdingAPlace); }, [&] { return silentSinceHandshake->closedByServer(); },
      [&] { return closedByServer(justArrived); },   [&] { return closedByServer(inHandshake); },
      [&] { return keptAlive->closedByServer(); },   [&] { return closedByServer(ofTheShop); }};
  for (std::size_t i = 0; i < cutInTurn.size(); ++i) {
    const int newcomer = plainClient(("127.0.1." + std::to_string(i + 1)).c_str());
    EXPECT_TRUE(cutInTurn[i]()) << "cut " << i;
    runUntil([&] { return acceptor->connectionCount() == 7; }, 5s, "the newcomer accepted");
    requestRead(newcomer);
  }
  EXPECT_TRUE(closedByServer(plainClient("127.0.1.9")));  // nobody waits: the newcomer is refused
  EXPECT_FALSE(signedIn->closedNow());
}

// A client whose first bytes wait to be read has spoken, though the main loop
// has not come to them yet: a silent one makes room before it.
TEST_F(TlsAcceptorTest, BytesWaitingToBeReadCountAsSpokenWhenRoomIsMade) {
  start({.maxConnections = 2});
  const int speaking = plainClient("127.0.0.2");
  runUntil([&] { return acceptor->connectionCount() == 1; }, 5s, "the first accepted");
  auto silent = testing::TlsTestPeer::connect(port, "127.0.0.3");
  runUntil([&] { return handedOn.size() == 1; }, 5s, "the silent one's handshake to end on the server too");
  // Its bytes and the newcomer arrive together; the listening socket is looked at first.
  ASSERT_EQ(::send(speaking, "\x16\x03\x01", 3, 0), 3);
  plainClient("127.0.0.4");
  EXPECT_TRUE(silent->closedByServer());
  EXPECT_FALSE(closedNow(speaking));
}

// The bound on one address counts while the address has no signed-in
// session; a shop's terminals behind one router have none.
TEST_F(TlsAcceptorTest, AnAddressWithASignedInSessionHasNoBoundOfItsOwn) {
  start({.maxConnections = 16, .maxConnectionsPerPeer = 2});
  auto terminal = testing::TlsTestPeer::connect(port, "127.0.0.2");
  std::vector<int> kept{plainClient("127.0.0.2")};
  runUntil([&] { return acceptor->connectionCount() == 2; }, 5s, "two accepted");
  EXPECT_TRUE(closedByServer(plainClient("127.0.0.2")));
  GSocketAddress* address = terminal->localAddress();
  acceptor->requestRead(address);
  acceptor->upgraded(address);
  acceptor->signedIn(address);
  g_object_unref(address);
  for (int i = 0; i < 4; ++i) kept.push_back(plainClient("127.0.0.2"));
  kept.push_back(plainClient("127.0.0.3"));
  kept.push_back(plainClient("127.0.0.3"));
  runUntil([&] { return acceptor->connectionCount() == 8; }, 5s, "four more of the shop and two of another address");
  EXPECT_TRUE(closedByServer(plainClient("127.0.0.3")));
  for (int fd : kept) EXPECT_FALSE(closedNow(fd));
  EXPECT_FALSE(terminal->closedNow());
}

TEST_F(TlsAcceptorTest, AClientThatNeverSpeaksHoldsNoHandshakeAndIsCutAtTheDeadline) {
  start({});
  const int silent = plainClient("127.0.0.2");
  const int speaking = plainClient("127.0.0.2");
  runUntil([&] { return acceptor->connectionCount() == 2; }, 5s, "two accepted");
  EXPECT_EQ(acceptor->handshakesUnderWay(), 0u);

  ASSERT_EQ(::send(speaking, "\x16\x03\x01", 3, 0), 3);  // the start of a ClientHello
  runUntil([&] { return acceptor->handshakesUnderWay() == 1; }, 5s, "the handshake to start");
  clock->advance(TlsAcceptor::Options{}.requestDeadline);
  EXPECT_TRUE(closedByServer(silent));
  EXPECT_TRUE(closedByServer(speaking));
  runUntil([&] { return acceptor->connectionCount() == 0; }, 5s, "both gone");
}

// Counts this process's open descriptors.
std::size_t openDescriptors() {
  std::size_t count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (::readdir(folder)) ++count;
    ::closedir(folder);
  }
  return count;
}

TEST_F(TlsAcceptorTest, AcceptingPausesWhenDescriptorsRunOutAndResumesWhenTheyComeBack) {
  start({});
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  plainClient("127.0.0.2");  // waits in the listening queue

  // Every descriptor taken: the accept fails for want of one.
  rlimit tight = saved;
  tight.rlim_cur = openDescriptors() + 16;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> taken;
  for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) taken.push_back(fd);
  const bool paused = testing::pumpUntil([&] { return acceptor->acceptPaused(); }, testing::kHangGuard);
  const std::size_t acceptedMeanwhile = acceptor->connectionCount();
  for (int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_TRUE(paused);
  EXPECT_EQ(acceptedMeanwhile, 0u);
  clock->advance(TlsAcceptor::Options{}.acceptRetry);
  runUntil([&] { return acceptor->connectionCount() == 1; }, 5s, "the waiting client to be accepted");
  EXPECT_FALSE(acceptor->acceptPaused());
}

// No client certificate is ever asked for, so no trust database is loaded:
// the system's default one costs megabytes and tens of milliseconds a connection.
TEST_F(TlsAcceptorTest, AClientIsHandedOnAfterItsHandshakeWithoutATrustStoreAndWithASocketThatSendsWithoutDelay) {
  start({});
  auto peer = testing::TlsTestPeer::connect(port);
  runUntil([&] { return handedOn.size() == 1; }, 5s, "the client handed on");
  EXPECT_EQ(g_tls_connection_get_database(G_TLS_CONNECTION(handedOn[0])), nullptr);
  GIOStream* base = nullptr;
  g_object_get(handedOn[0], "base-io-stream", &base, nullptr);
  ASSERT_TRUE(G_IS_SOCKET_CONNECTION(base));
  gint noDelay = 0;
  EXPECT_TRUE(g_socket_get_option(g_socket_connection_get_socket(G_SOCKET_CONNECTION(base)), IPPROTO_TCP,
                                  TCP_NODELAY, &noDelay, nullptr));
  EXPECT_NE(noDelay, 0);
  g_object_unref(base);
}

}  // namespace
}  // namespace tarvex
