// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/models/payment_method_model.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The payment methods, by sort order.
class PaymentMethodRepository {
 public:
  virtual ~PaymentMethodRepository() = default;

  virtual Task<CommandResult> create(PaymentMethodModel model) = 0;
  virtual Task<CommandResult> update(PaymentMethodModel model) = 0;
  virtual Task<CommandResult> deleteById(std::string id) = 0;
  virtual Task<std::vector<PaymentMethodModel>> getAll() = 0;
  virtual Task<std::optional<PaymentMethodModel>> getById(std::string id) = 0;
  virtual Stream<std::vector<PaymentMethodModel>> watchAll() = 0;
  /// The methods whose `active` is true.
  virtual Stream<std::vector<PaymentMethodModel>> watchActive() = 0;
};

}  // namespace tarvex
