// SPDX-License-Identifier: MIT
#include "presentation/payment_methods/payment_methods_operations.h"

#include <algorithm>
#include <cctype>

#include "core/async/cancellation.h"
#include "core/errors/state_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/refusal.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/utils/trim.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/models/built_in_payment_methods.h"
#include "network/sync/command_result.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"

namespace tarvex {
namespace {

// Runs the writes behind the payment method screens and prepares the lists they show and reorder.
// Create, update, delete and reorder each pass their repository write through acceptedOrUnknown,
// which lets cancellations and the known error types through and wraps anything else as an unknown
// AppException. The list functions are pure: one drops house accounts and repeated labels, one
// moves an entry, and one works out which records a new order really changes.
Task<void> acceptedOrUnknown(Task<CommandResult> write) {
  try {
    CommandResult result = co_await std::move(write);
    // Inside the try, so that an exception raised for a failed result is sorted by the same
    // handlers as one thrown by the write itself.
    throwIfFailed(result);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const AppException&) {
    throw;
  } catch (const Refusal&) {
    throw;  // the user reads why, typed or in the server's words
  } catch (const StateError&) {
    throw;
  } catch (...) {
    throw AppException::unknown(std::current_exception());
  }
}

std::string comparableLabel(const PaymentMethodModel& method) {
  std::string text = trimWhiteSpace(method.displayLabel());
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of accented letters can be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const StreamProvider<std::vector<PaymentMethodModel>> watchActivePaymentMethodsProvider(
    [](Ref& ref) { return ref.watch(paymentMethodRepositoryProvider)->watchActive(); },
    {.name = "watchActivePaymentMethodsProvider"});

Task<void> createPaymentMethod(ProviderContainer& container, PaymentMethodFields fields) {
  std::shared_ptr<PaymentMethodRepository> repository = container.read(paymentMethodRepositoryProvider);
  // The id is made here, before the write, and a method created this way is never built-in.
  PaymentMethodModel method{.id = container.read(databaseProvider)->stamps().newId(), .label = std::move(fields.label), .iconCode = fields.iconCode,
                            .colorValue = fields.colorValue, .requiresEvidence = fields.requiresEvidence,
                            .isBuiltIn = false, .active = fields.active, .sortOrder = fields.sortOrder};
  auto write = acceptedOrUnknown(repository->create(std::move(method)));
  co_await std::move(write);
}

// Reads the stored method first and changes only the form's fields on it, so its id and built-in
// mark are carried over.
Task<void> updatePaymentMethod(ProviderContainer& container, std::string id, PaymentMethodFields fields) {
  std::shared_ptr<PaymentMethodRepository> repository = container.read(paymentMethodRepositoryProvider);
  std::optional<PaymentMethodModel> stored;
  try {
    auto reading = repository->getById(id);
    stored = co_await std::move(reading);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    throw AppException::unknown(std::current_exception());
  }
  // Thrown outside the try above; inside it, the catch-all would turn this message into an unknown
  // error.
  if (!stored) throw AppException::custom(std::string(currentL10n()->sMetodoDePagoNoEncontrado()));
  PaymentMethodModel changed = stored->copyWith({.label = std::move(fields.label),
                                                 .iconCode = fields.iconCode,
                                                 .colorValue = fields.colorValue,
                                                 .requiresEvidence = fields.requiresEvidence,
                                                 .active = fields.active,
                                                 .sortOrder = fields.sortOrder});
  auto write = acceptedOrUnknown(repository->update(std::move(changed)));
  co_await std::move(write);
}

Task<void> deletePaymentMethod(ProviderContainer& container, std::string id) {
  std::shared_ptr<PaymentMethodRepository> repository = container.read(paymentMethodRepositoryProvider);
  auto write = acceptedOrUnknown(repository->deleteById(std::move(id)));
  co_await std::move(write);
}

// Gives each method its position as sort order and skips those that already have it. Stored orders
// 0, 2, 1 give two writes: the second becomes 1 and the third 2.
std::vector<PaymentMethodModel> reorderWrites(const std::vector<PaymentMethodModel>& ordered) {
  std::vector<PaymentMethodModel> writes;
  for (std::size_t position = 0; position < ordered.size(); ++position) {
    if (ordered[position].sortOrder == static_cast<std::int64_t>(position)) continue;
    writes.push_back(ordered[position].copyWith({.sortOrder = static_cast<std::int64_t>(position)}));
  }
  return writes;
}

Task<void> reorderPaymentMethods(ProviderContainer& container, std::vector<PaymentMethodModel> ordered) {
  std::shared_ptr<PaymentMethodRepository> repository = container.read(paymentMethodRepositoryProvider);
  // The writes run one after another. If one fails, the exception ends the loop: earlier methods
  // keep their new order and later ones are not written.
  for (PaymentMethodModel& method : reorderWrites(ordered)) {
    auto write = acceptedOrUnknown(repository->update(std::move(method)));
    co_await std::move(write);
  }
}

std::vector<PaymentMethodModel> listedPaymentMethods(const std::vector<PaymentMethodModel>& all) {
  std::vector<PaymentMethodModel> listed;
  std::vector<std::string> seen;
  for (const PaymentMethodModel& method : all) {
    // Only built-in methods are dropped here; one made by a user with such a label stays listed.
    if (method.isBuiltIn && (isHouseAccountLabel(method.label) || isHouseAccountLabel(method.displayLabel()))) continue;
    std::string key = comparableLabel(method);
    // The first method with a label wins, so the order of `all` decides which duplicate is shown.
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(std::move(key));
    listed.push_back(method);
  }
  return listed;
}

// Here `to` is a gap in the list as it was before the removal. In A, B, C, D, moving 0 to 3 takes
// A out and inserts it at 2, giving B, C, A, D; moving 3 to 1 gives A, D, B, C.
std::vector<PaymentMethodModel> movedPaymentMethods(std::vector<PaymentMethodModel> list, std::size_t from,
                                                    std::size_t to) {
  if (from >= list.size()) return list;
  PaymentMethodModel moved = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  // Removing an earlier entry shifts the target one place down. The limit turns a target past the
  // end into an append.
  const std::size_t at = std::min(from < to ? to - 1 : to, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
  return list;
}

}  // namespace tarvex
