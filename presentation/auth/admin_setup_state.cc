// SPDX-License-Identifier: MIT
#include "presentation/auth/admin_setup_state.h"

#include "core/async/cancellation.h"
#include "core/providers/provider_container.h"
#include "core/utils/stack_trace.h"
#include "repositories/users/user_providers.h"

namespace tarvex {

// Starts idle. The container is held by reference and must outlive the notifier.
AdminSetupNotifier::AdminSetupNotifier(ProviderContainer& container)
    : Notifier(AdminSetupState{}), container_(container) {}

Task<void> AdminSetupNotifier::createAdmin(std::string name, std::string password) {
  // A second call during a running creation ends here. The loading state is set before the first
  // suspension, so no other call can slip in between.
  if (state().kind == AdminSetupState::Kind::loading) co_return;
  setState(AdminSetupState{.kind = AdminSetupState::Kind::loading});
  CreateUserArgs args{.name = std::move(name),
                      .password = std::move(password),
                      .role = UserRole::admin,
                      .modules = {TarvexModules::dashboard, TarvexModules::pos, TarvexModules::inventory,
                                  TarvexModules::reports, TarvexModules::management, TarvexModules::settings,
                                  TarvexModules::comandas},
                      .areaIds = {}};
  std::exception_ptr failure;
  try {
    auto creating = firstResult(container_, createUserProvider(std::move(args)));
    co_await std::move(creating);
  } catch (const OperationCancelled&) {
    // Cancellation is passed on and not turned into an error state.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    setState(AdminSetupState{.kind = AdminSetupState::Kind::error, .error = failure, .stackTrace = captureStackTrace(1)});
  } else {
    // Success has no kind of its own: the state goes from loading back to idle, with no error set.
    setState(AdminSetupState{});
  }
}

}  // namespace tarvex
