// SPDX-License-Identifier: MIT
#include "features/support/screen_reader.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "features/support/widget_harness.h"

namespace tarvex::widgettest {

// Spawns the reader process with pipes on its stdin and stdout, then runs the main loop until its
// READY line arrives. From then on onOutput, called from that same loop, adds each EVENT line to
// heard_, so events arrive only while a test lets the loop run. The destructor closes the pipes
// before it waits for the process.
ScreenReader::ScreenReader() {
  gchar* argv[] = {const_cast<gchar*>(TARVEX_SCREEN_READER_PROCESS), nullptr};
  int output = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &process_,
                                &input_, &output, nullptr, &error)) {
    const std::string message = error != nullptr ? error->message : "";
    g_clear_error(&error);
    throw std::runtime_error("the screen reader did not start: " + message);
  }
  output_ = g_io_channel_unix_new(output);
  g_io_channel_set_close_on_unref(output_, TRUE);
  watch_ = g_io_add_watch(output_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &ScreenReader::onOutput,
                          this);
  // ended_ cuts the wait short when the output closes early; listening_ then tells that end from a
  // real start.
  if (!runUntil([this] { return listening_ || ended_; }) || !listening_)
    throw std::runtime_error("the screen reader never listened (no accessibility bus?)");
}

ScreenReader::~ScreenReader() {
  if (input_ >= 0) close(input_);
  if (watch_ != 0) g_source_remove(watch_);
  if (output_ != nullptr) g_io_channel_unref(output_);
  if (process_ != 0) {
    int status = 0;
    // Blocks until the process exits; G_SPAWN_DO_NOT_REAP_CHILD left the reaping to this call.
    waitpid(process_, &status, 0);
    g_spawn_close_pid(process_);
  }
}

gboolean ScreenReader::onOutput(GIOChannel* channel, GIOCondition condition, gpointer self) {
  auto& reader = *static_cast<ScreenReader*>(self);
  if ((condition & G_IO_IN) != 0) {
    gchar* line = nullptr;
    gsize length = 0;
    if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) == G_IO_STATUS_NORMAL && line != nullptr) {
      std::string text(line, length);
      g_free(line);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      // "EVENT focus button 'OK'" is kept as "focus button 'OK'"; lines of other forms are
      // dropped.
      if (text == "READY")
        reader.listening_ = true;
      else if (text.rfind("EVENT ", 0) == 0)
        reader.heard_.push_back(text.substr(6));
      return G_SOURCE_CONTINUE;
    }
  }
  // Reached with G_IO_IN only when no line could be read, which counts as the end too.
  if ((condition & (G_IO_HUP | G_IO_ERR)) != 0 || (condition & G_IO_IN) != 0) {
    reader.ended_ = true;
    // Returning G_SOURCE_REMOVE destroys the source, so the destructor must not remove it again.
    reader.watch_ = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace tarvex::widgettest
