// SPDX-License-Identifier: MIT
#include "support/log_capture.h"

#include <glib.h>

#include <algorithm>
#include <mutex>

namespace tarvex::testing {

// Copies the text of each GLib log message into every live LogCapture. A capture's constructor
// adds it to one shared list, its destructor takes it out, and the writer walks that list for each
// message. One mutex guards both the list and the recorded texts, since threads may log while a
// test reads.
struct LogCaptureRegistry {
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  static std::vector<LogCapture*>& active() {
    static std::vector<LogCapture*> instance;
    return instance;
  }

  static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    for (gsize i = 0; i < count; ++i) {
      if (std::string_view(fields[i].key) != "MESSAGE" || fields[i].value == nullptr) continue;
      const auto* text = static_cast<const char*>(fields[i].value);
      // A negative length marks a NUL-terminated value; any other length bounds the copy, as such
      // a value need not end in NUL.
      const std::string message = fields[i].length < 0 ? std::string(text)
                                                       : std::string(text, static_cast<std::size_t>(fields[i].length));
      std::lock_guard lock(mutex());
      for (LogCapture* capture : active()) capture->messages_.push_back(message);
    }
    return g_log_writer_default(level, fields, count, data);
  }
};

LogCapture::LogCapture() {
  static std::once_flag installed;
  // GLib accepts a log writer only once per process, so later captures just join the list.
  std::call_once(installed, [] { g_log_set_writer_func(&LogCaptureRegistry::write, nullptr, nullptr); });
  std::lock_guard lock(LogCaptureRegistry::mutex());
  LogCaptureRegistry::active().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(LogCaptureRegistry::mutex());
  auto& active = LogCaptureRegistry::active();
  active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

std::vector<std::string> LogCapture::messages() const {
  std::lock_guard lock(LogCaptureRegistry::mutex());
  // The copy is made under the lock, so the caller can walk it while other threads log.
  return messages_;
}

bool LogCapture::contains(std::string_view text) const {
  std::lock_guard lock(LogCaptureRegistry::mutex());
  return std::any_of(messages_.begin(), messages_.end(),
                     [text](const std::string& message) { return message.find(text) != std::string::npos; });
}

}  // namespace tarvex::testing
