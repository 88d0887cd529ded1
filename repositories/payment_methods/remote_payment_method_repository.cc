// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/remote_payment_method_repository.h"

#include <utility>


namespace tarvex {
namespace {

// Builds create, update and delete commands from the model or its id and passes each through send,
// so the writes share one gateway path and one entity name.
constexpr const char* kRemotePaymentMethodEntity = "paymentMethod";

}  // namespace

Task<CommandResult> RemotePaymentMethodRepository::send(Command command) {
  return sendHoldingGateway(gateway_, std::move(command));
}

Task<CommandResult> RemotePaymentMethodRepository::create(PaymentMethodModel model) {
  // The id has to be set before toMap runs, because the map is what the command carries.
  if (model.id.empty()) model.id = stamps_.newId();
  return send(Command::create(model.toMap(), kRemotePaymentMethodEntity));
}

Task<CommandResult> RemotePaymentMethodRepository::update(PaymentMethodModel model) {
  std::string id = model.id;
  return send(Command::update(model.toMap(), id, kRemotePaymentMethodEntity));
}

Task<CommandResult> RemotePaymentMethodRepository::deleteById(std::string id) {
  return send(Command::delete_(std::move(id), kRemotePaymentMethodEntity));
}

}  // namespace tarvex
