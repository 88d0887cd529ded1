// SPDX-License-Identifier: MIT
#include "data/providers/preferences_provider.h"

#include <stdexcept>

#include "data/database/database_location.h"

namespace tarvex {
namespace {

// Opens the preferences store in the application-support folder and offers it through a provider.
// An unresolved folder is thrown inside the coroutine, so it reaches readers the same way as a
// failed open: through the awaited task.
Task<std::shared_ptr<PreferencesStore>> openApplicationPreferences() {
  const auto folder = applicationSupportDirectory();
  if (!folder) throw std::runtime_error("The application-support folder does not resolve");
  auto open = PreferencesStore::open(*folder);
  co_return co_await std::move(open);
}

}  // namespace

const FutureProvider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider(
    [](Ref) { return openApplicationPreferences(); }, {.name = "preferencesStoreProvider"});

}  // namespace tarvex
