// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/local_payment_method_repository.h"

#include <utility>

#include "core/streams/combinators.h"
#include "repositories/frame/hand_over.h"

namespace tarvex {
namespace {

constexpr const char* kLocalPaymentMethodEntity = "paymentMethod";

std::vector<PaymentMethodModel> modelsOf(const std::vector<PaymentMethod>& rows) {
  std::vector<PaymentMethodModel> models;
  models.reserve(rows.size());
  for (const PaymentMethod& row : rows) models.push_back(PaymentMethodModel::fromRow(row));
  return models;
}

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
  if (!model.id.empty()) values.id = model.id;
  values.createdAt = DateTime::now();
  model.id = co_await methods_->createPaymentMethod(std::move(values));
  co_await handOverLogged(interceptor_->onOperation(Operation::make(OperationType::create, kLocalPaymentMethodEntity, model.id,
                                                                    model.toMap())),
                          "Payment method create");
  co_return CommandResult::localSuccess(model.id);
}

Task<CommandResult> LocalPaymentMethodRepository::update(PaymentMethodModel model) {
  PaymentMethodsCompanion values = valuesOf(model);
  values.id = model.id;
  values.updatedAt = DateTime::now();
  co_await methods_->updatePaymentMethod(std::move(values));
  co_await handOverLogged(interceptor_->onOperation(Operation::make(OperationType::update, kLocalPaymentMethodEntity, model.id,
                                                                    model.toMap())),
                          "Payment method update");
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalPaymentMethodRepository::deleteById(std::string id) {
  co_await methods_->deletePaymentMethod(id);
  co_await handOverLogged(interceptor_->onOperation(Operation::make(OperationType::delete_, kLocalPaymentMethodEntity, id)),
                          "Payment method delete");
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
  return map(methods_->watchAllPaymentMethods(), modelsOf);
}

Stream<std::vector<PaymentMethodModel>> LocalPaymentMethodRepository::watchActive() {
  return map(methods_->watchActivePaymentMethods(), modelsOf);
}

}  // namespace tarvex
