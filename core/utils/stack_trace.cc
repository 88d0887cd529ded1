// SPDX-License-Identifier: MIT
#include "core/utils/stack_trace.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace tarvex {

// Collects up to 64 frames, has the C library name them and joins the names into numbered lines,
// or returns an empty string on failure.
std::string captureStackTrace(int skipFrames) noexcept {
  try {
    std::array<void*, 64> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    if (count <= 0) return {};
    // One block holds the array and its strings: a single free releases both.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
    if (!symbols) return {};
    std::string text;
    // With skipFrames 2, frame 3 becomes #0; negative values count as 0.
    const int first = 1 + (skipFrames > 0 ? skipFrames : 0);  // not this function
    for (int index = first; index < count; ++index) {
      text += '#';
      text += std::to_string(index - first);
      text += ' ';
      text += symbols.get()[index];
      text += '\n';
    }
    return text;
  } catch (...) {
    return {};
  }
}

}  // namespace tarvex
