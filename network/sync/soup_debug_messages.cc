// SPDX-License-Identifier: MIT
#include "network/sync/soup_debug_messages.h"

#include <glib.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string_view>

namespace tarvex {
namespace {

constexpr const char* kSoupLogDomain = "libsoup";

bool debugWanted() {
  const char* wanted = g_getenv("G_MESSAGES_DEBUG");
  if (!wanted) return false;
  const std::string_view domains(wanted);
  return domains.find("all") != std::string_view::npos || domains.find(kSoupLogDomain) != std::string_view::npos;
}

void drop(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

std::atomic<bool> dropping{false};

}  // namespace

void dropUnwantedSoupDebugMessages() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    if (debugWanted()) return;
    g_log_set_handler(kSoupLogDomain, G_LOG_LEVEL_DEBUG, &drop, nullptr);
    dropping = true;
  });
}

}  // namespace tarvex

// GLib formats every message before it looks for a handler, so even a dropped
// line costs its printf: for libsoup, a few per WebSocket frame, about a tenth
// of what a command's broadcast costs the server. This g_log comes before
// GLib's in the lookup of every library's calls (a program's own definition is
// found first), drops those lines before they are formatted and hands every
// other message to g_logv, as GLib's own g_log does.
extern "C" void g_log(const gchar* log_domain, GLogLevelFlags log_level, const gchar* format, ...) {
  if ((log_level & G_LOG_LEVEL_DEBUG) != 0 && tarvex::dropping.load(std::memory_order_relaxed) && log_domain &&
      std::strcmp(log_domain, tarvex::kSoupLogDomain) == 0) {
    return;
  }
  va_list args;
  va_start(args, format);
  g_logv(log_domain, log_level, format, args);
  va_end(args);
}
