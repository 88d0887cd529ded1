// SPDX-License-Identifier: MIT
#pragma once
// What the benchmark programs share: a scratch folder and a way to run a task
// to its end on the main loop (the tests' runner asserts through GoogleTest,
// which the benchmarks do not link).

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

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

/// Times two ways of doing one thing in turns, the order swapped at every
/// run, so neither always meets a warm or a cold cache first; keeps each
/// side's times in microseconds.
class TimedInTurns {
 public:
  /// Runs both once, each timed; the seconds both took (for SetIterationTime).
  template <class A, class B>
  double run(A&& first, B&& second) {
    const double a = firstFirst_ ? timed(first) : 0.0;
    const double b = timed(second);
    const double late = firstFirst_ ? a : timed(first);
    firstFirst_ = !firstFirst_;
    firstTimes_.push_back(late * 1e6);
    secondTimes_.push_back(b * 1e6);
    return late + b;
  }
  double firstMedian() const { return median(firstTimes_); }
  double secondMedian() const { return median(secondTimes_); }
  /// The first side's median over the second's.
  double ratio() const {
    const double second = secondMedian();
    return second > 0.0 ? firstMedian() / second : 0.0;
  }

 private:
  template <class F>
  static double timed(F& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  static double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
  }

  std::vector<double> firstTimes_;
  std::vector<double> secondTimes_;
  bool firstFirst_ = true;
};

}  // namespace tarvex::bench
