// SPDX-License-Identifier: MIT
// libsoup's per-frame debug lines are dropped unless asked for; its
// warnings and every other domain's debug lines still reach the writer.
#include "network/sync/soup_debug_messages.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string_view>

#include "support/log_capture.h"

namespace tarvex {
namespace {

TEST(SoupDebugMessagesTest, OnlyLibsoupsDebugLinesAreDropped) {
  const char* wanted = g_getenv("G_MESSAGES_DEBUG");
  if (wanted && (std::string_view(wanted).find("all") != std::string_view::npos ||
                 std::string_view(wanted).find("libsoup") != std::string_view::npos)) {
    GTEST_SKIP() << "G_MESSAGES_DEBUG asks for libsoup's debug lines";
  }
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

}  // namespace
}  // namespace tarvex
