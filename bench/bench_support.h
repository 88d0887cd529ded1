// SPDX-License-Identifier: MIT
#pragma once
// What the benchmark programs share: a scratch folder and a way to run a task
// to its end on the main loop (the tests' runner asserts through GoogleTest,
// which the benchmarks do not link).

#include <glib.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "core/async/spawn.h"
#include "core/async/task.h"

namespace tarvex::bench {

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-bench-XXXXXX").string();
    path_ = g_mkdtemp(pattern.data());
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

template <class T>
T runOnMainLoop(Task<T> task) {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  std::exception_ptr error;
  bool done = false;
  spawn([](Task<T> inner, auto& out, std::exception_ptr& err, bool& finished) -> Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(inner);
        out.emplace(true);
      } else {
        out.emplace(co_await std::move(inner));
      }
    } catch (...) {
      err = std::current_exception();
    }
    finished = true;
  }(std::move(task), result, error, done));
  while (!done) g_main_context_iteration(nullptr, TRUE);
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace tarvex::bench
