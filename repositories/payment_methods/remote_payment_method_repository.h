// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/session/row_stamps.h"
#include "network/providers/command_gateway.h"
#include "repositories/payment_methods/payment_method_repository.h"

namespace tarvex {

/// The payment methods of a client terminal: read from the replica through
/// the local repository of the same database, written on the server by plain
/// create, update and delete commands on "paymentMethod". A write changes
/// nothing here: the replica follows when the server's change event comes
/// back. Failures are only in the answered CommandResult; the server audits
/// each write it accepts.
class RemotePaymentMethodRepository final : public PaymentMethodRepository {
 public:
  /// `stamps` gives the id of a model sent without one.
  RemotePaymentMethodRepository(std::shared_ptr<PaymentMethodRepository> local,
                                std::shared_ptr<CommandGateway> gateway, RowStamps stamps)
      : local_(std::move(local)), gateway_(std::move(gateway)), stamps_(std::move(stamps)) {}

  /// A model without an id is sent under a new one: the server stores no
  /// method without its id.
  Task<CommandResult> create(PaymentMethodModel model) override;
  Task<CommandResult> update(PaymentMethodModel model) override;
  Task<CommandResult> deleteById(std::string id) override;

  Task<std::vector<PaymentMethodModel>> getAll() override { return local_->getAll(); }
  Task<std::optional<PaymentMethodModel>> getById(std::string id) override { return local_->getById(std::move(id)); }
  Stream<std::vector<PaymentMethodModel>> watchAll() override { return local_->watchAll(); }
  Stream<std::vector<PaymentMethodModel>> watchActive() override { return local_->watchActive(); }

 private:
  Task<CommandResult> send(Command command);

  std::shared_ptr<PaymentMethodRepository> local_;
  std::shared_ptr<CommandGateway> gateway_;
  RowStamps stamps_;
};

}  // namespace tarvex
