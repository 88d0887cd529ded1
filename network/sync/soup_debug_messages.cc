// SPDX-License-Identifier: MIT
#include "network/sync/soup_debug_messages.h"

#include <glib.h>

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

}  // namespace

void dropUnwantedSoupDebugMessages() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    if (!debugWanted()) g_log_set_handler(kSoupLogDomain, G_LOG_LEVEL_DEBUG, &drop, nullptr);
  });
}

}  // namespace tarvex
