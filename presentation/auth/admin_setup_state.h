// SPDX-License-Identifier: MIT
#pragma once
// The first administrator's creation: a user named and with the password
// exactly as typed, role admin, every module, no areas. The creation is
// refused (inside its transaction) once any administrator exists.
#include <exception>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/notifier.h"

namespace tarvex {

class ProviderContainer;

struct AdminSetupState {
  enum class Kind { idle, loading, error };
  Kind kind = Kind::idle;
  std::exception_ptr error{};
  std::optional<std::string> stackTrace{};
};

class AdminSetupNotifier : public Notifier<AdminSetupState> {
 public:
  explicit AdminSetupNotifier(ProviderContainer& container);
  /// Never throws: the outcome is the state. Does nothing while loading.
  Task<void> createAdmin(std::string name, std::string password);

 private:
  ProviderContainer& container_;
};

}  // namespace tarvex
