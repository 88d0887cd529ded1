// SPDX-License-Identifier: MIT
#pragma once
// A screen reader on the accessibility bus beside the screen test: a process
// of its own that listens to every window's focus, names and children and
// reads back each accessible it hears of, as a reader does (see
// tests/processes/screen_reader_process.cc). The program under test answers
// it from its main loop, so the test's waits serve it.
#include <glib.h>

#include <string>
#include <vector>

namespace tarvex::widgettest {

class ScreenReader {
 public:
  /// Starts the reader and waits until it listens.
  /// @throw std::runtime_error when it cannot start or never listens.
  ScreenReader();
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  /// Each event heard so far, as "<type> <role> '<name>'".
  const std::vector<std::string>& heard() const { return heard_; }

 private:
  static gboolean onOutput(GIOChannel* channel, GIOCondition condition, gpointer self);

  GPid process_ = 0;
  int input_ = -1;
  GIOChannel* output_ = nullptr;
  guint watch_ = 0;
  bool listening_ = false;
  bool ended_ = false;
  std::vector<std::string> heard_;
};

}  // namespace tarvex::widgettest
