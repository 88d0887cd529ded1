// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/models/payment_method_model.h"
#include "repositories/frame/catalogue_repository.h"

namespace tarvex {

/// The payment methods, by sort order.
class PaymentMethodRepository : public CatalogueRepository<PaymentMethodModel> {
 public:
  virtual Task<std::optional<PaymentMethodModel>> getById(std::string id) = 0;
  /// The methods whose `active` is true.
  virtual Stream<std::vector<PaymentMethodModel>> watchActive() = 0;
};

}  // namespace tarvex
