// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/remote_payment_method_repository.h"

#include <utility>

#include "core/utils/uuid.h"
#include "repositories/frame/remote_audit.h"

namespace tarvex {
namespace {

constexpr const char* kRemotePaymentMethodEntity = "paymentMethod";


}  // namespace

Task<CommandResult> RemotePaymentMethodRepository::send(Command command) {
  return sendHoldingGateway(gateway_, std::move(command));
}

Task<CommandResult> RemotePaymentMethodRepository::create(PaymentMethodModel model) {
  if (model.id.empty()) model.id = generateUuid();
  return auditedWrite(gateway_, send(Command::create(model.toMap(), kRemotePaymentMethodEntity)), AuditAction::create,
                      kRemotePaymentMethodEntity, model.id, model.label);
}

Task<CommandResult> RemotePaymentMethodRepository::update(PaymentMethodModel model) {
  std::string id = model.id;
  return auditedWrite(gateway_, send(Command::update(model.toMap(), id, kRemotePaymentMethodEntity)),
                      AuditAction::update, kRemotePaymentMethodEntity, id, model.label);
}

Task<CommandResult> RemotePaymentMethodRepository::deleteById(std::string id) {
  return auditedWrite(gateway_, send(Command::delete_(id, kRemotePaymentMethodEntity)), AuditAction::delete_,
                      kRemotePaymentMethodEntity, id, std::nullopt);
}

}  // namespace tarvex
