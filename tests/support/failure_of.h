// SPDX-License-Identifier: MIT
#pragma once
#include <exception>
#include <string>
#include <utility>

namespace tarvex::testing {

// The message of the exception `call` throws, or "no failure" when it throws
// none: lets a table of cases compare refusals by their text.
template <class F>
std::string failureOf(F&& call) {
  try {
    std::forward<F>(call)();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace tarvex::testing
