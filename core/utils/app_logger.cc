// SPDX-License-Identifier: MIT
#include "core/utils/app_logger.h"

#include <glib.h>

#include <string>

namespace tarvex {
namespace {

// Hands each message to GLib's structured log as two fields, the tag as the domain and the text,
// at the level the public method passes.
void write(GLogLevelFlags level, std::string_view message, std::string_view tag) {
  // The domain field has length -1, so GLib reads up to a terminating null, which a string_view
  // need not have; the message goes uncopied with its own length.
  const std::string domain(tag);
  const GLogField fields[] = {
      {"GLIB_DOMAIN", domain.c_str(), -1},
      {"MESSAGE", message.data(), static_cast<gssize>(message.size())},
  };
  g_log_structured_array(level, fields, G_N_ELEMENTS(fields));
}

}  // namespace

void AppLogger::warning(std::string_view message, std::string_view tag) {
  write(G_LOG_LEVEL_WARNING, message, tag);
}

void AppLogger::debug(std::string_view message, std::string_view tag) {
  write(G_LOG_LEVEL_DEBUG, message, tag);
}

void AppLogger::info(std::string_view message, std::string_view tag) {
  write(G_LOG_LEVEL_INFO, message, tag);
}

void AppLogger::error(std::string_view message, std::string_view tag) {
  write(G_LOG_LEVEL_CRITICAL, message, tag);
}

}  // namespace tarvex
