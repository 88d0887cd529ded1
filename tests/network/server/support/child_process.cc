// SPDX-License-Identifier: MIT
#include "network/server/support/child_process.h"

#include <gio/gio.h>
#include <signal.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/main_loop_pump.h"

namespace tarvex::testing {

// Runs a child program with its standard input and output on pipes, and turns GLib's asynchronous
// reads and waits into calls that return a result, by pumping the main loop until the callback has
// run or the time is up. Writing is synchronous and does not pump. The callbacks share ownership
// of their state, because one may run after the call that started it has given up. Ending the
// child, by hand, on a timeout or in the destructor, goes through kill(), which also reaps it.
ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  std::vector<const char*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  process_ = g_subprocess_newv(args.data(),
                               static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDIN_PIPE),
                               &error);
  if (!process_) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + argv.front() + ": " + message);
  }
  output_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
}

ChildProcess::~ChildProcess() {
  kill();
  if (output_) g_object_unref(output_);
  if (process_) g_object_unref(process_);
}

namespace {
// The end of the output also completes a read, so done is kept apart from whether there is a line.
struct LineRead {
  bool done = false;
  std::optional<std::string> line;
};
}  // namespace

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  auto read = std::make_shared<LineRead>();
  // The callback owns this heap copy of the pointer and frees it when it runs, so a read that
  // completes after the timeout still writes to live memory.
  auto* keep = new std::shared_ptr<LineRead>(read);
  g_data_input_stream_read_line_async(
      output_, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<LineRead>> state(static_cast<std::shared_ptr<LineRead>*>(data));
        gsize length = 0;
        char* text = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
        // An empty line gives a non-null text of length 0, so it stays distinct from the end of
        // the output, where the text is null.
        if (text) (*state)->line = std::string(text, length);
        g_free(text);
        (*state)->done = true;
      },
      keep);
  pumpUntil([&] { return read->done; }, timeout);
  return read->line;
}

void ChildProcess::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  GError* error = nullptr;
  GOutputStream* input = g_subprocess_get_stdin_pipe(process_);
  if (!g_output_stream_write_all(input, text.data(), text.size(), nullptr, nullptr, &error) ||
      !g_output_stream_flush(input, nullptr, &error)) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("cannot write to the child: " + message);
  }
}

int ChildProcess::waitExit(std::chrono::milliseconds timeout) {
  auto done = std::make_shared<bool>(false);
  auto* keep = new std::shared_ptr<bool>(done);
  g_subprocess_wait_async(
      process_, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<bool>> state(static_cast<std::shared_ptr<bool>*>(data));
        g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr);
        **state = true;
      },
      keep);
  if (!pumpUntil([&] { return *done; }, timeout)) {
    kill();
    return -1;
  }
  // GLib has an exit status only once the wait has completed. A child that calls exit(3) gives 3.
  return g_subprocess_get_if_exited(process_) ? g_subprocess_get_exit_status(process_) : -1;
}

void ChildProcess::kill() {
  if (!process_) return;
  const char* pid = g_subprocess_get_identifier(process_);
  if (!pid) return;  // already reaped
  // Not g_subprocess_force_exit: it signals later, from GLib's worker thread,
  // and a test process that ends first leaves the child running with the
  // test's standard error open, so the test runner waits for it forever.
  ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
  // Reaps the child, so that a second kill(), such as the destructor's after a timed-out
  // waitExit(), finds no identifier and does nothing.
  g_subprocess_wait(process_, nullptr, nullptr);
}

}  // namespace tarvex::testing
