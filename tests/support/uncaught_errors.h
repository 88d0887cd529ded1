// SPDX-License-Identifier: MIT
#pragma once
#include <exception>
#include <string>
#include <vector>

#include "core/async/spawn.h"

namespace tarvex::testing {

// Collects what reaches the uncaught-error handler while it lives, and puts
// the previous handler back when it goes.
class UncaughtErrorLog {
 public:
  UncaughtErrorLog()
      : previous_(setUncaughtErrorHandler([this](std::exception_ptr e) {
          try {
            std::rethrow_exception(e);
          } catch (const std::exception& ex) {
            messages.push_back(ex.what());
          } catch (...) {
            messages.push_back("(not a std::exception)");
          }
        })) {}
  ~UncaughtErrorLog() { setUncaughtErrorHandler(previous_); }
  UncaughtErrorLog(const UncaughtErrorLog&) = delete;
  UncaughtErrorLog& operator=(const UncaughtErrorLog&) = delete;

  std::vector<std::string> messages;

 private:
  UncaughtErrorHandler previous_;
};

}  // namespace tarvex::testing
