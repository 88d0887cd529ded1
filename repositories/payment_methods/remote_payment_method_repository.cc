// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/remote_payment_method_repository.h"

#include <utility>

#include "core/utils/uuid.h"

namespace tarvex {
namespace {

constexpr const char* kEntityType = "paymentMethod";

// Holds the gateway until the result: the repository may go first.
Task<CommandResult> sendOn(std::shared_ptr<CommandGateway> gateway, Command command) {
  auto pending = gateway->sendCommand(std::move(command));
  co_return co_await std::move(pending);
}

}  // namespace

Task<CommandResult> RemotePaymentMethodRepository::send(Command command) {
  return sendOn(gateway_, std::move(command));
}

Task<CommandResult> RemotePaymentMethodRepository::create(PaymentMethodModel model) {
  if (model.id.empty()) model.id = generateUuid();
  return send(Command::create(model.toMap(), kEntityType));
}

Task<CommandResult> RemotePaymentMethodRepository::update(PaymentMethodModel model) {
  std::string id = model.id;
  return send(Command::update(model.toMap(), std::move(id), kEntityType));
}

Task<CommandResult> RemotePaymentMethodRepository::deleteById(std::string id) {
  return send(Command::delete_(std::move(id), kEntityType));
}

}  // namespace tarvex
