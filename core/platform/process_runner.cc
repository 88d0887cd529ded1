// SPDX-License-Identifier: MIT
#include "core/platform/process_runner.h"

#include <gio/gio.h>

#include <exception>
#include <memory>
#include <utility>

#include "core/async/completion.h"

namespace tarvex {
namespace {

// Starts a child process, gathers its two output streams and hands them with its exit code to the
// awaiting coroutine. run() gives GIO a heap copy of its completer; the finish callback takes that
// copy back and completes or fails it, which lets run() go on. A failed start throws before any of
// this.
std::string textOf(GBytes* bytes) {
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The size is passed along because the output may contain zero bytes.
  return data == nullptr ? std::string() : std::string(data, size);
}

// Takes ownership of the error and frees it, so the caller must not use it afterwards.
std::string takeMessage(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

void onCommunicated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Completer<ProcessResult>> done(static_cast<Completer<ProcessResult>*>(data));
  GSubprocess* process = G_SUBPROCESS(source);
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  GError* error = nullptr;
  if (!g_subprocess_communicate_finish(process, result, &out, &err, &error)) {
    done->fail(std::make_exception_ptr(std::runtime_error(takeMessage(error))));
    return;
  }
  ProcessResult ended;
  // An exit with status 3 gives 3; a child ended by signal 9 gives -9.
  ended.exitCode = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process)
                                                        : -g_subprocess_get_term_sig(process);
  ended.standardOutput = textOf(out);
  ended.standardError = textOf(err);
  if (out != nullptr) g_bytes_unref(out);
  if (err != nullptr) g_bytes_unref(err);
  done->complete(std::move(ended));
}

}  // namespace

Task<ProcessResult> SystemProcessRunner::run(std::string executable, std::vector<std::string> arguments) {
  std::vector<const char*> argv;
  // Two more than the arguments: the program name in front and the null pointer that ends the
  // list. The entries point into executable and arguments, which the coroutine keeps.
  argv.reserve(arguments.size() + 2);
  argv.push_back(executable.c_str());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  GError* error = nullptr;
  // GSubprocess looks a bare name up on PATH and execs it directly.
  GSubprocess* process = g_subprocess_newv(
      argv.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error);
  if (process == nullptr) throw ProcessStartError(takeMessage(error));

  Completer<ProcessResult> done;
  // An empty input closes the child's standard input at once, so a program
  // that would ask a question reads end of file instead of waiting.
  GBytes* noInput = g_bytes_new_static("", 0);
  g_subprocess_communicate_async(process, noInput, nullptr, onCommunicated, new Completer<ProcessResult>(done));
  g_bytes_unref(noInput);
  g_object_unref(process);  // the pending operation holds its own reference
  ProcessResult result = co_await done.task();
  co_return result;
}

}  // namespace tarvex
