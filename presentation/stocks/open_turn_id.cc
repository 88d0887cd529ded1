// SPDX-License-Identifier: MIT
#include "presentation/stocks/open_turn_id.h"

#include "core/async/cancellation.h"
#include "core/providers/provider_container.h"
#include "presentation/working_turn/current_working_turn.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {

// Finds the open turn's id, asking the repository only while the current-turn state has no value.
// A loaded state without a turn is already an answer and gives none without a query. Cancellation
// is rethrown, while any other failure gives none, so the caller cannot tell it from having no
// open turn.
Task<std::optional<std::string>> openWorkingTurnId(ProviderContainer& container) {
  const CurrentWorkingTurnState turn = container.read(currentWorkingTurnProvider);
  if (turn.hasValue()) co_return turn.value() ? std::optional(turn.value()->id) : std::nullopt;
  try {
    auto reading = container.read(workingTurnRepositoryProvider)->getOpenTurn();
    const auto open = co_await std::move(reading);
    co_return open ? std::optional(open->id) : std::nullopt;
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace tarvex
