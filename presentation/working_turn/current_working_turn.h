// SPDX-License-Identifier: MIT
#pragma once
// The open working turn of the whole business: the one place where a turn
// is opened and closed, followed by the bars, the till, the kitchen board,
// the sign-out question and the shift dialogs.

#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "data/tables/working_turns.h"
#include "data/types/date_time.h"

namespace tarvex {

class ProviderContainer;

/// A working turn as the screens show it: every field of the row.
struct WorkingTurnViewModel {
  std::string id{};
  std::string openedByUserId{};
  std::optional<std::string> closedByUserId{};
  DateTime startTime{};
  std::optional<DateTime> endTime{};
  double initialCash = 0;
  double initialTax = 0;
  double accumulatedSales = 0;
  double taxAmount = 0;
  std::optional<double> declaredCash{};
  std::optional<std::string> notes{};

  static WorkingTurnViewModel fromWorkingTurn(const WorkingTurn& turn);
  bool operator==(const WorkingTurnViewModel&) const = default;
};

using CurrentWorkingTurnState = AsyncValue<std::optional<WorkingTurnViewModel>>;

/// @brief Loading until the first read, then the open turn or none (also
/// while nobody is signed in). Built again on every sign-in change; every
/// change of the open turn the repository reports replaces the state.
///
/// openTurn and closeTurn check the rules in order, then call the
/// repository; any failure is published once to the app-wide notifications
/// and raised again as an AppException, and the state is left as it was.
class CurrentWorkingTurn : public Notifier<CurrentWorkingTurnState> {
 public:
  explicit CurrentWorkingTurn(ProviderContainer& container);
  ~CurrentWorkingTurn() override;

  /// Opens a turn for the signed-in admin, manager or cashier with the
  /// counted cash; refused while a turn is open.
  Task<void> openTurn(double initialCash, std::optional<std::string> notes);
  /// Closes the open turn `turnId` with the declared cash; only its opener,
  /// a manager or an administrator may, and only without pending kitchen
  /// orders of the turn.
  Task<void> closeTurn(std::string turnId, double declaredCash, std::optional<std::string> notes);

  /// Used by the provider: follows the open turn of the signed-in user's
  /// repository (none while nobody is signed in).
  void start(Ref& ref);

 private:
  Task<void> loadOnce();
  Task<void> openChecked(double initialCash, std::optional<std::string> notes);
  Task<void> closeChecked(std::string turnId, double declaredCash, std::optional<std::string> notes);
  void publishAndRaise(std::exception_ptr error);

  ProviderContainer& container_;
  struct Life;
  std::shared_ptr<Life> life_;
};

extern const NotifierProvider<CurrentWorkingTurn> currentWorkingTurnProvider;

}  // namespace tarvex
