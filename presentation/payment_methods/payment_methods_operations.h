// SPDX-License-Identifier: MIT
#pragma once
// The payment methods' writes, each through the repository of the mode at
// the moment of the call, and the list the payment-methods screen shows.
// A command the server refused is raised like any other failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/models/payment_method_model.h"

namespace tarvex {

class ProviderContainer;

/// The active methods, by sort order, again after each change.
extern const StreamProvider<std::vector<PaymentMethodModel>> watchActivePaymentMethodsProvider;

struct PaymentMethodFields {
  std::string label{};
  std::int64_t iconCode = 0;
  std::int64_t colorValue = 0;
  bool requiresEvidence = false;
  bool active = true;
  std::int64_t sortOrder = 0;
};

/// A new method (never built in) under a new id; failures as AppException::unknown.
Task<void> createPaymentMethod(ProviderContainer& container, PaymentMethodFields fields);
/// The stored method with every given field; id and built-in flag stay.
/// @throw AppException custom "Payment method not found" when it is gone.
Task<void> updatePaymentMethod(ProviderContainer& container, std::string id, PaymentMethodFields fields);
Task<void> deletePaymentMethod(ProviderContainer& container, std::string id);
/// Writes sort order = position for each method whose position changed, one
/// after the other; the first failure stops it. Methods left out keep theirs.
Task<void> reorderPaymentMethods(ProviderContainer& container, std::vector<PaymentMethodModel> ordered);

/// The methods whose stored sort order differs from their position, with it set.
std::vector<PaymentMethodModel> reorderWrites(const std::vector<PaymentMethodModel>& ordered);

/// The screen's list: without the house account and without a later method
/// whose trimmed, lower-cased display label an earlier one has.
std::vector<PaymentMethodModel> listedPaymentMethods(const std::vector<PaymentMethodModel>& all);

/// The list after a drop that moves position `from` to `to` (counted before
/// the removal, as the list reports it).
std::vector<PaymentMethodModel> movedPaymentMethods(std::vector<PaymentMethodModel> list, std::size_t from,
                                                    std::size_t to);

}  // namespace tarvex
