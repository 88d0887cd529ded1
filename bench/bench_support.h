// SPDX-License-Identifier: MIT
#pragma once
// What the benchmark programs share: a scratch folder and a way to run a task
// to its end on the main loop (the tests' runner asserts through GoogleTest,
// which the benchmarks do not link).

#include <glib.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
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

/// A "Vm…:" line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 without it.
inline long procStatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return 0;
}

/// The process's resident set now, in MB.
inline double residentMegabytes() { return static_cast<double>(procStatusKb("VmRSS:")) / 1024.0; }

/// The growth of the process's peak resident set over a stretch of work, in
/// MB. At the start the allocator gives its free memory back (or work done
/// before would leave it resident, to be reused unseen) and the peak is reset
/// through /proc/self/clear_refs where the kernel allows it (resetWorked());
/// otherwise it is the peak since the process began, and what came before can
/// hide the stretch's own. Either way it is process-wide: everything the
/// process holds at once counts, on every thread.
class PeakMemory {
 public:
  PeakMemory() {
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    resetWorked_ = clear.good();
    start_ = procStatusKb("VmRSS:");
  }
  double growthMegabytes() const { return static_cast<double>(procStatusKb("VmHWM:") - start_) / 1024.0; }
  bool resetWorked() const { return resetWorked_; }

 private:
  long start_ = 0;
  bool resetWorked_ = false;
};

/// The value below which `fraction` of `values` lie (0.5: the median, the
/// upper one of an even count); 0 when there are none.
inline double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  const auto index = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
  const auto position = values.begin() + static_cast<std::ptrdiff_t>(index);
  std::nth_element(values.begin(), position, values.end());
  return *position;
}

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
  double firstMedian() const { return percentile(firstTimes_, 0.5); }
  double secondMedian() const { return percentile(secondTimes_, 0.5); }
  /// Each side's time at `fraction` of its sorted runs (0.98: all but the slowest 2 %).
  double firstPercentile(double fraction) const { return percentile(firstTimes_, fraction); }
  double secondPercentile(double fraction) const { return percentile(secondTimes_, fraction); }
  /// The first side's slowest and fastest runs.
  double firstMax() const { return percentile(firstTimes_, 1.0); }
  double firstMin() const { return percentile(firstTimes_, 0.0); }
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

  std::vector<double> firstTimes_;
  std::vector<double> secondTimes_;
  bool firstFirst_ = true;
};

}  // namespace tarvex::bench
