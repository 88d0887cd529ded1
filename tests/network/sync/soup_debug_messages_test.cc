// SPDX-License-Identifier: MIT
// libsoup's per-frame debug lines are dropped unless asked for; its
// warnings and every other domain's debug lines still reach the writer.
#include "network/sync/soup_debug_messages.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/socket.h>

#include <string_view>

#include "support/log_capture.h"

namespace tarvex {
namespace {

bool libsoupDebugWanted() {
  const char* wanted = g_getenv("G_MESSAGES_DEBUG");
  return wanted && (std::string_view(wanted).find("all") != std::string_view::npos ||
                    std::string_view(wanted).find("libsoup") != std::string_view::npos);
}

TEST(SoupDebugMessagesTest, OnlyLibsoupsDebugLinesAreDropped) {
  if (libsoupDebugWanted()) GTEST_SKIP() << "G_MESSAGES_DEBUG asks for libsoup's debug lines";
  dropUnwantedSoupDebugMessages();
  dropUnwantedSoupDebugMessages();  // a second call changes nothing

  const testing::LogCapture log;
  g_log("libsoup", G_LOG_LEVEL_DEBUG, "queued %d frame of len %u", 1, 42u);
  g_log("libsoup", G_LOG_LEVEL_MESSAGE, "a libsoup message");
  g_log("tarvexpos", G_LOG_LEVEL_DEBUG, "our own debug line");

  EXPECT_FALSE(log.contains("queued 1 frame"));
  EXPECT_TRUE(log.contains("a libsoup message"));
  EXPECT_TRUE(log.contains("our own debug line"));
}

// libsoup's own calls never reach GLib's formatting and handlers: a handler
// that counts libsoup's debug lines hears none while a frame is sent.
TEST(SoupDebugMessagesTest, LibsoupsOwnDebugLinesStopBeforeGlib) {
  if (libsoupDebugWanted()) GTEST_SKIP() << "G_MESSAGES_DEBUG asks for libsoup's debug lines";
  dropUnwantedSoupDebugMessages();
  int heard = 0;
  const guint counting = g_log_set_handler(
      "libsoup", G_LOG_LEVEL_DEBUG, [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) {
        ++*static_cast<int*>(count);
      }, &heard);

  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  GSocket* near = g_socket_new_from_fd(fds[0], nullptr);
  GSocket* far = g_socket_new_from_fd(fds[1], nullptr);
  GIOStream* stream = G_IO_STREAM(g_socket_connection_factory_create_connection(near));
  GUri* uri = g_uri_parse("ws://127.0.0.1/ws", G_URI_FLAGS_NONE, nullptr);
  SoupWebsocketConnection* socket =
      soup_websocket_connection_new(stream, uri, SOUP_WEBSOCKET_CONNECTION_CLIENT, nullptr, nullptr, nullptr);
  soup_websocket_connection_send_text(socket, "{\"type\":\"ping\"}");
  // The frame left (libsoup writes at once to a socket with room).
  char received[64];
  EXPECT_GT(g_socket_receive(far, received, sizeof received, nullptr, nullptr), 0);
  EXPECT_EQ(heard, 0);

  g_object_unref(socket);
  g_uri_unref(uri);
  g_object_unref(stream);
  g_object_unref(near);
  g_object_unref(far);
  g_log_remove_handler("libsoup", counting);
}

}  // namespace
}  // namespace tarvex
