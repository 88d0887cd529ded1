// SPDX-License-Identifier: MIT
#pragma once
// A program started by a test as a process of its own (GSubprocess), its
// standard output read line by line while the main loop runs, so that the
// test's own server keeps answering meanwhile; lines can be written to its
// standard input.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

typedef struct _GSubprocess GSubprocess;
typedef struct _GDataInputStream GDataInputStream;

namespace tarvex::testing {

class ChildProcess {
 public:
  /// Starts argv[0] with the arguments; standard error is inherited.
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// The next line of standard output (without its end), pumping the main
  /// loop; none at the end of the output or after the time limit.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Writes the line and its end to standard input. @throw std::runtime_error when the pipe fails.
  void writeLine(const std::string& line);
  /// Waits for the exit, pumping the main loop; the exit status, or -1 when
  /// it did not end in time (it is killed then) or ended by a signal.
  int waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  void kill();

 private:
  GSubprocess* process_ = nullptr;
  GDataInputStream* output_ = nullptr;
};

}  // namespace tarvex::testing
