// SPDX-License-Identifier: MIT
// The gathering stream over one end of a socket pair: held writes reach the
// peer only when released, in order and unchanged; a burst larger than the
// socket takes leaves as the socket drains, and a later write waits behind
// it; the stream tells when all that was written, its writers' queues
// included, has left; closing writes what was kept; the stream is found
// under a wrapper.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "network/server/transport/gathering_stream.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;

class GatheringStreamTest : public ::testing::Test {
 protected:
  GatheringStreamTest() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    near_ = g_socket_new_from_fd(fds[0], nullptr);
    peer_ = g_socket_new_from_fd(fds[1], nullptr);
    g_socket_set_blocking(near_, FALSE);
    g_socket_set_blocking(peer_, FALSE);
    connection_ = G_IO_STREAM(g_socket_connection_factory_create_connection(near_));
    stream_ = newGatheringStream(connection_);
    output_ = G_POLLABLE_OUTPUT_STREAM(g_io_stream_get_output_stream(stream_));
  }
  ~GatheringStreamTest() override {
    g_object_unref(stream_);
    g_object_unref(connection_);
    g_object_unref(near_);
    g_object_unref(peer_);
  }

  bool peerHasBytes() { return (g_socket_condition_check(peer_, G_IO_IN) & G_IO_IN) != 0; }

  /// Whatever the peer can read now, added to `received`; false at the end of the stream.
  bool readAvailable() {
    char buffer[65536];
    for (;;) {
      GError* error = nullptr;
      const gssize n = g_socket_receive(peer_, buffer, sizeof buffer, nullptr, &error);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      const bool wouldBlock = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
      g_clear_error(&error);
      return wouldBlock;
    }
  }

  /// A nonblocking write as libsoup makes it; -2 when it would block.
  gssize write(const std::string& text) {
    GError* error = nullptr;
    const gssize n = g_pollable_output_stream_write_nonblocking(output_, text.data(), text.size(), nullptr, &error);
    if (n >= 0) return n;
    const bool wouldBlock = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
    if (!wouldBlock) ADD_FAILURE() << "write failed: " << (error ? error->message : "no error");
    g_clear_error(&error);
    return wouldBlock ? -2 : -1;
  }

  GSocket* near_ = nullptr;
  GSocket* peer_ = nullptr;
  GIOStream* connection_ = nullptr;
  GIOStream* stream_ = nullptr;
  GPollableOutputStream* output_ = nullptr;
  std::string received;
};

TEST_F(GatheringStreamTest, HeldWritesLeaveTogetherOnRelease) {
  EXPECT_EQ(write("before;"), 7);
  runUntil([&] { return peerHasBytes(); }, 5s, "the unheld write at the peer");
  readAvailable();
  EXPECT_EQ(received, "before;");

  holdWrites(stream_);
  holdWrites(stream_);  // holds nest
  for (int i = 0; i < 36; ++i) EXPECT_EQ(write("event " + std::to_string(i) + ";"), static_cast<gssize>(8 + (i > 9)));
  EXPECT_TRUE(g_pollable_output_stream_is_writable(output_));
  releaseWrites(stream_);
  EXPECT_FALSE(peerHasBytes()) << "the outer hold still holds";
  releaseWrites(stream_);
  releaseWrites(stream_);  // one too many changes nothing

  std::string expected = "before;";
  for (int i = 0; i < 36; ++i) expected += "event " + std::to_string(i) + ";";
  runUntil([&] { readAvailable(); return received.size() >= expected.size(); }, 5s, "the burst at the peer");
  EXPECT_EQ(received, expected);
}

TEST_F(GatheringStreamTest, ABurstBeyondTheSocketLeavesAsItDrainsAndALaterWriteWaitsBehindIt) {
  const int small = 4096;
  g_socket_set_option(near_, SOL_SOCKET, SO_SNDBUF, small, nullptr);
  std::string burst;
  for (int i = 0; burst.size() < 1'000'000; ++i) burst += "line " + std::to_string(i) + "\n";
  holdWrites(stream_);
  EXPECT_EQ(write(burst), static_cast<gssize>(burst.size()));
  releaseWrites(stream_);
  ASSERT_FALSE(g_pollable_output_stream_is_writable(output_)) << "the socket took a megabyte at once";
  EXPECT_EQ(write("after"), -2) << "a later write would go before the burst";

  // The burst leaves by itself as the peer reads; the later write then goes.
  runUntil([&] { readAvailable(); return received.size() >= burst.size(); }, 20s, "the burst at the peer");
  runUntil([&] { return g_pollable_output_stream_is_writable(output_); }, 5s, "the stream writable again");
  EXPECT_EQ(write("after"), 5);
  runUntil([&] { readAvailable(); return received.size() >= burst.size() + 5; }, 5s, "the later write");
  EXPECT_EQ(received.size(), burst.size() + 5);
  EXPECT_TRUE(received == burst + "after") << "the bytes changed or their order did";
}

// What is kept and what a writer waits to write (the source it asked for
// lives) is the outgoing queue: only once both are gone has it all left.
TEST_F(GatheringStreamTest, ItTellsWhenWhatWasKeptAndWhatAWriterWaitsWithHaveLeft) {
  bool left = false;
  whenWritesHaveLeft(stream_, [&] { left = true; });
  EXPECT_FALSE(left) << "told from the main loop, not inside the call";
  runUntil([&] { return left; }, 5s, "an empty stream to tell at once");

  g_socket_set_option(near_, SOL_SOCKET, SO_SNDBUF, 4096, nullptr);
  std::string burst;
  for (int i = 0; burst.size() < 1'000'000; ++i) burst += "line " + std::to_string(i) + "\n";
  holdWrites(stream_);
  ASSERT_EQ(write(burst), static_cast<gssize>(burst.size()));
  releaseWrites(stream_);
  EXPECT_FALSE(writesHaveLeft(stream_));
  ASSERT_EQ(write("after"), -2);
  struct Writer {
    std::function<gssize(const std::string&)> write;
    bool wrote = false;
  } writer{[this](const std::string& text) { return write(text); }};
  GSource* waiting = g_pollable_output_stream_create_source(output_, nullptr);
  g_source_set_callback(
      waiting, G_SOURCE_FUNC(+[](GObject*, gpointer data) -> gboolean {
        auto* self = static_cast<Writer*>(data);
        if (self->write("after") == -2) return G_SOURCE_CONTINUE;
        self->wrote = true;
        return G_SOURCE_REMOVE;
      }),
      &writer, nullptr);
  g_source_attach(waiting, nullptr);
  g_source_unref(waiting);
  left = false;
  whenWritesHaveLeft(stream_, [&] { left = true; });

  runUntil([&] { readAvailable(); return received.size() >= burst.size() || writer.wrote; }, 20s, "the burst at the peer");
  runUntil([&] { readAvailable(); return left; }, 20s, "the writer's write to leave too");
  EXPECT_TRUE(writer.wrote) << "told while the writer still waited";
  EXPECT_TRUE(writesHaveLeft(stream_));
  runUntil([&] { readAvailable(); return received.size() >= burst.size() + 5; }, 5s, "the writer's bytes");
  EXPECT_TRUE(received == burst + "after") << "the bytes changed or their order did";
}

TEST_F(GatheringStreamTest, ClosingWritesWhatWasKeptAndClosesTheBase) {
  holdWrites(stream_);
  EXPECT_EQ(write("kept until the close"), 20);
  ASSERT_TRUE(g_io_stream_close(stream_, nullptr, nullptr));
  EXPECT_TRUE(g_io_stream_is_closed(connection_));
  // The end of the stream comes after the kept bytes.
  runUntil([&] { return !readAvailable(); }, 5s, "the end of the stream at the peer");
  EXPECT_EQ(received, "kept until the close");
}

TEST_F(GatheringStreamTest, IsFoundUnderAWrapperThatNamesItsBase) {
  EXPECT_EQ(gatheringStreamUnder(stream_), stream_);
  EXPECT_EQ(gatheringStreamUnder(connection_), nullptr);
  // A stream that names its base, as libsoup's wrapper does over ours.
  GIOStream* wrapper = g_tls_client_connection_new(stream_, nullptr, nullptr);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(gatheringStreamUnder(wrapper), stream_);
  g_object_unref(wrapper);

  GIOStream* base = nullptr;
  g_object_get(stream_, "base-io-stream", &base, nullptr);
  EXPECT_EQ(base, connection_);
  g_object_unref(base);
}

}  // namespace
}  // namespace tarvex
