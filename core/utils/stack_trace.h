// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

/// The calling thread's stack as text, one frame a line ("#0 <frame>"),
/// innermost first and without this function's own frame. Frames are named
/// as the C library's backtrace finds them (a symbol when one is exported,
/// else the module and offset). Never throws; empty when nothing is known.
std::string captureStackTrace(int skipFrames = 0) noexcept;

}  // namespace tarvex
