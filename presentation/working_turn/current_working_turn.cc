// SPDX-License-Identifier: MIT
#include "presentation/working_turn/current_working_turn.h"

#include <utility>

#include "core/async/spawn.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/sync/command_result.h"
#include "data/providers/auth_provider.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/root/open_working_turn.h"
#include "repositories/comandas/comandas_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"

namespace tarvex {

namespace {

// Holds the open working turn for the interface and carries out opening and closing it. Once a
// user is signed in, the state is fed by a watched stream and by one direct read, both turned into
// view models here. Opening and closing each pass through an outer method that reports failures
// and an inner one that checks the rules against the repository before writing. A state with no
// turn means that none is open, which differs from the loading state at the start.
std::optional<WorkingTurnViewModel> viewModelOf(const std::optional<WorkingTurn>& turn) {
  if (!turn) return std::nullopt;
  return WorkingTurnViewModel::fromWorkingTurn(*turn);
}

bool mayOpenTurns(UserRole role) {
  return role == UserRole::admin || role == UserRole::manager || role == UserRole::cashier;
}

// Supervisors may close a turn that somebody else opened; a cashier may open turns but is not
// among them.
bool supervises(UserRole role) { return role == UserRole::admin || role == UserRole::manager; }

}  // namespace

WorkingTurnViewModel WorkingTurnViewModel::fromWorkingTurn(const WorkingTurn& turn) {
  return WorkingTurnViewModel{.id = turn.id,
                              .openedByUserId = turn.openedByUserId,
                              .closedByUserId = turn.closedByUserId,
                              .startTime = turn.startTime,
                              .endTime = turn.endTime,
                              .initialCash = turn.initialCash,
                              .initialTax = turn.initialTax,
                              .accumulatedSales = turn.accumulatedSales,
                              .taxAmount = turn.taxAmount,
                              .declaredCash = turn.declaredCash,
                              .notes = turn.notes};
}

// Owns the scope in which start launches loadOnce, so that the first read belongs to this holder.
struct CurrentWorkingTurn::Life {
  AsyncScope scope;
};

CurrentWorkingTurn::CurrentWorkingTurn(ProviderContainer& container)
    : Notifier(CurrentWorkingTurnState::loading()), container_(container), life_(std::make_shared<Life>()) {}

CurrentWorkingTurn::~CurrentWorkingTurn() = default;

// Needs to run once after construction, as the constructor leaves the state at loading. Signed
// out, it publishes "no turn" and neither listens nor reads. The sign-in is watched, so a change
// of it builds the provider again.
void CurrentWorkingTurn::start(Ref& ref) {
  if (!ref.watch(authProvider)) {
    setState(CurrentWorkingTurnState::data(std::nullopt));
    return;
  }
  ref.listen(openWorkingTurnStreamProvider, [this](const AsyncValue<std::optional<WorkingTurn>>& turn) {
    // Two levels of absence: a null pointer means that the stream has no value to give, and the
    // last state stays; a pointer to an empty optional means that no turn is open, and that is
    // published.
    if (const std::optional<WorkingTurn>* row = turn.valueOrNull()) setState(CurrentWorkingTurnState::data(viewModelOf(*row)));
  });
  life_->scope.spawn(loadOnce());
}

Task<void> CurrentWorkingTurn::loadOnce() {
  auto reading = container_.read(workingTurnRepositoryProvider)->getOpenTurn();
  const std::optional<WorkingTurn> turn = co_await std::move(reading);
  // The watched stream may have answered first; both read the same row.
  setState(CurrentWorkingTurnState::data(viewModelOf(turn)));
}

// Does not return normally: the failure is turned into an AppException, notified, and the same
// exception thrown. A caller that catches it need not notify the user a second time.
void CurrentWorkingTurn::publishAndRaise(std::exception_ptr error) {
  const AppException shown = toAppException(error);
  container_.read(notificationProvider.notifier())->notifyCaught(std::make_exception_ptr(shown), std::nullopt);
  throw shown;
}

// Wraps openChecked so that each failure other than a cancellation is both shown and thrown to the
// caller.
Task<void> CurrentWorkingTurn::openTurn(double initialCash, std::optional<std::string> notes) {
  std::exception_ptr failure;
  try {
    co_await openChecked(initialCash, std::move(notes));
  } catch (const OperationCancelled&) {
    // The caller went away (a closed window, the container ending): nobody
    // is left to tell, and the holder may be gone with it.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) publishAndRaise(failure);
}

// Checks the role, then that no turn is open, and only then writes. The open turn is asked of the
// repository instead of taken from the state, which may still be loading.
Task<void> CurrentWorkingTurn::openChecked(double initialCash, std::optional<std::string> notes) {
  const std::optional<UserViewModel> user = container_.read(authProvider);
  if (!user || !mayOpenTurns(user->role)) throw AppException::unauthorized();
  std::shared_ptr<WorkingTurnRepository> repository = container_.read(workingTurnRepositoryProvider);
  auto reading = repository->getOpenTurn();
  // Any open turn blocks a new one, whoever opened it.
  if (co_await std::move(reading)) throw AppException::custom(std::string(currentL10n()->errWorkingTurnAlreadyOpen()));
  WorkingTurn turn;
  // The id and the start time both come from the database's stamps, not from the caller.
  const RowStamps& stamps = container_.read(databaseProvider)->stamps();
  turn.id = stamps.newId();
  turn.openedByUserId = user->id;
  turn.startTime = stamps.now();
  turn.initialCash = initialCash;
  turn.notes = std::move(notes);
  auto creating = repository->create(std::move(turn));
  const CommandResult result = co_await std::move(creating);
  // A client's refused command is the refusal, never an opened turn.
  throwIfFailed(result);
  // The local turn was moved into create, so the row is read back and the state shows what the
  // repository holds.
  auto rereading = repository->getOpenTurn();
  const std::optional<WorkingTurn> opened = co_await std::move(rereading);
  setState(CurrentWorkingTurnState::data(viewModelOf(opened)));
}

// Reports failures the way openTurn does, with closeChecked doing the work.
Task<void> CurrentWorkingTurn::closeTurn(std::string turnId, double declaredCash, std::optional<std::string> notes) {
  std::exception_ptr failure;
  try {
    co_await closeChecked(std::move(turnId), declaredCash, std::move(notes));
  } catch (const OperationCancelled&) {
    // The caller went away (a closed window, the container ending): nobody
    // is left to tell, and the holder may be gone with it.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) publishAndRaise(failure);
}

// Unlike opening, closing starts with any signed-in user; the right to close is settled below,
// once the turn's opener is known. Every check comes before the write.
Task<void> CurrentWorkingTurn::closeChecked(std::string turnId, double declaredCash,
                                            std::optional<std::string> notes) {
  const std::optional<UserViewModel> user = container_.read(authProvider);
  if (!user) throw AppException::unauthorized();
  std::shared_ptr<WorkingTurnRepository> repository = container_.read(workingTurnRepositoryProvider);
  auto reading = repository->getOpenTurn();
  const std::optional<WorkingTurn> open = co_await std::move(reading);
  // Guards against a caller holding an outdated id: if turn A was closed and B opened since, a
  // request for A is refused and B stays untouched.
  if (!open || open->id != turnId) throw AppException::noOpenWorkingTurn();
  // The cashier who opened the turn passes, another cashier is refused, a manager or an admin
  // passes for anyone's turn.
  if (open->openedByUserId != user->id && !supervises(user->role))
    throw AppException::custom(std::string(currentL10n()->sSoloElCajeroQueAbrioElTurnoO()));
  auto counting = container_.read(comandasRepositoryProvider)->getPendingComandasCountByWorkingTurn(turnId);
  const int pending = co_await std::move(counting);
  // One pending comanda is enough to refuse, and the count goes into the message.
  if (pending > 0) throw AppException::custom(currentL10n()->errWorkingTurnPendingComandas(pending));
  auto closing = repository->closeTurn(turnId, user->id, std::move(notes), declaredCash);
  co_await std::move(closing);
  setState(CurrentWorkingTurnState::data(std::nullopt));
}

const NotifierProvider<CurrentWorkingTurn> currentWorkingTurnProvider(
    [](Ref& ref) {
      auto holder = std::make_shared<CurrentWorkingTurn>(ref.container());
      // The holder gets its listener and first read through this ref, so it has to be started
      // before it is handed out; otherwise its state would stay at loading.
      holder->start(ref);
      return holder;
    },
    {.name = "currentWorkingTurnProvider"});

}  // namespace tarvex
