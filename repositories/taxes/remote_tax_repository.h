// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/taxes/tax_repository.h"

namespace tarvex {

/// The server's taxes; which are in force is the server's decision. The
/// server audits each write it accepts.
class RemoteTaxRepository final : public TaxRepository, private BaseRemoteRepository<Tax> {
 public:
  explicit RemoteTaxRepository(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "tax") {}

  Task<CommandResult> create(Tax tax) override { return BaseRemoteRepository::create(std::move(tax)); }
  Task<CommandResult> update(Tax tax) override { return BaseRemoteRepository::update(std::move(tax)); }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }
  Task<std::optional<Tax>> getById(std::string id) override { return BaseRemoteRepository::getById(std::move(id)); }
  Stream<std::vector<Tax>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  Stream<std::vector<Tax>> watchActiveTaxes() override { return watchRows("watchActiveTaxes:tax", Json::object()); }
};

}  // namespace tarvex
