// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/local_payment_method_repository.h"

#include <utility>

#include "core/streams/combinators.h"

namespace tarvex {
namespace {

// Keeps payment methods in the device's database and converts between its rows and the models that
// callers use. Reads map rows to models, both for single results and for streams. Writes turn the
// model into column values, stamp them with the database's clock and hand the change over under
// this entity name.
constexpr const char* kLocalPaymentMethodEntity = "paymentMethod";

std::vector<PaymentMethodModel> modelsOf(const std::vector<PaymentMethod>& rows) {
  std::vector<PaymentMethodModel> models;
  models.reserve(rows.size());
  for (const PaymentMethod& row : rows) models.push_back(PaymentMethodModel::fromRow(row));
  return models;
}

// Leaves out the id and the timestamps, because create and update each set these differently.
PaymentMethodsCompanion valuesOf(const PaymentMethodModel& model) {
  return {.label = model.label,
          .iconCode = model.iconCode,
          .colorValue = model.colorValue,
          .requiresEvidence = model.requiresEvidence,
          .isBuiltIn = model.isBuiltIn,
          .active = model.active,
          .sortOrder = model.sortOrder};
}

}  // namespace

Task<CommandResult> LocalPaymentMethodRepository::create(PaymentMethodModel model) {
  PaymentMethodsCompanion values = valuesOf(model);
  // An empty id stays unset, so the id is then known only from the stored row.
  if (!model.id.empty()) values.id = model.id;
  values.createdAt = methods_->attachedDatabase().stamps().now();
  auto writing = writes_.create(std::move(values), [model](const PaymentMethod& stored) {
    // The change is built from the caller's model with just the id taken from the stored row. For
    // a model with an empty id, the change would otherwise name no record. The copy is needed
    // because the captured model is const.
    PaymentMethodModel handed = model;
    handed.id = stored.id;
    return StoredChanges{storedRow(false, kLocalPaymentMethodEntity, handed.id, handed.toMap(),
                                   ChangeAudit{.action = AuditAction::create, .details = handed.label})};
  });
  co_return CommandResult::localSuccess(co_await std::move(writing));
}

Task<CommandResult> LocalPaymentMethodRepository::update(PaymentMethodModel model) {
  PaymentMethodsCompanion values = valuesOf(model);
  // The id selects the row to change; createdAt is not set here, only updatedAt.
  values.id = model.id;
  values.updatedAt = methods_->attachedDatabase().stamps().now();
  // Held by the coroutine, so the interceptor outlives the pending write even if the repository
  // does not.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // An id that is not stored is handed over all the same.
  auto writing = commitLocalWrite<bool>(
      interceptor, methods_->attachedDatabase(),
      [values = std::move(values)](DatabaseSession& session) {
        return updateByIdOn(session, paymentMethodsTableInfo(), values, "updatePaymentMethod");
      },
      [model](const bool&) {
        // The first argument is true here and false in create, matching the audit action beside
        // it.
        return StoredChanges{storedRow(true, kLocalPaymentMethodEntity, model.id, model.toMap(),
                                       ChangeAudit{.action = AuditAction::update, .details = model.label})};
      },
      "Payment method update");
  co_await std::move(writing);
  // Success is returned whether or not a row had this id, since the result of the write is not
  // looked at.
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalPaymentMethodRepository::deleteById(std::string id) {
  // A deletion is described by entity and id alone, so the change can be built up front without
  // reading the row.
  auto writing = writes_.remove(id, {storedDelete(kLocalPaymentMethodEntity, id)});
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<std::vector<PaymentMethodModel>> LocalPaymentMethodRepository::getAll() {
  co_return modelsOf(co_await methods_->getAllPaymentMethods());
}

Task<std::optional<PaymentMethodModel>> LocalPaymentMethodRepository::getById(std::string id) {
  const std::optional<PaymentMethod> row = co_await methods_->getPaymentMethodById(std::move(id));
  if (!row) co_return std::nullopt;
  co_return PaymentMethodModel::fromRow(*row);
}

Stream<std::vector<PaymentMethodModel>> LocalPaymentMethodRepository::watchAll() {
  // Each list the DAO emits is converted whole, in the order of its rows.
  return map(methods_->watchAllPaymentMethods(), modelsOf);
}

Stream<std::vector<PaymentMethodModel>> LocalPaymentMethodRepository::watchActive() {
  return map(methods_->watchActivePaymentMethods(), modelsOf);
}

}  // namespace tarvex
