// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/payment_methods_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/frame/local_writes.h"
#include "repositories/payment_methods/payment_method_repository.h"

namespace tarvex {

/// The payment methods on this device's own database, in every mode (a
/// client reads its replica). Each write, once committed, is handed over as a
/// plain operation on "paymentMethod" with the model's map: no audit entry,
/// no role required; a failed hand-over is logged.
class LocalPaymentMethodRepository final : public PaymentMethodRepository {
 public:
  LocalPaymentMethodRepository(std::shared_ptr<PaymentMethodsDao> methods, std::shared_ptr<SyncInterceptor> interceptor)
      : methods_(std::move(methods)), interceptor_(std::move(interceptor)) {}

  /// Stored under the model's id (a new one when empty), created now.
  Task<CommandResult> create(PaymentMethodModel model) override;
  /// Replaces the stored method's fields, keeping its creation time; an id
  /// that is not stored changes nothing and is still handed over.
  Task<CommandResult> update(PaymentMethodModel model) override;
  /// Built-in methods included.
  Task<CommandResult> deleteById(std::string id) override;
  Task<std::vector<PaymentMethodModel>> getAll() override;
  Task<std::optional<PaymentMethodModel>> getById(std::string id) override;
  Stream<std::vector<PaymentMethodModel>> watchAll() override;
  Stream<std::vector<PaymentMethodModel>> watchActive() override;

 private:
  std::shared_ptr<PaymentMethodsDao> methods_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  LocalTableWrites<PaymentMethodsTable> writes_{methods_->attachedDatabase(), interceptor_, "Payment method"};
};

}  // namespace tarvex
