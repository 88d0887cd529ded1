// SPDX-License-Identifier: MIT
#pragma once

#include "core/values/format_real.h"
#include "repositories/frame/base_remote_repository.h"
#include "repositories/taxes/tax_repository.h"

namespace tarvex {

/// The server's taxes; which are in force is the server's decision. Each
/// accepted write is audited.
class RemoteTaxRepository final : public TaxRepository, private BaseRemoteRepository<Tax> {
 public:
  explicit RemoteTaxRepository(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "tax") {}

  Task<CommandResult> create(Tax tax) override {
    std::string id = tax.id, details = auditDetails(tax);
    return audited(BaseRemoteRepository::create(std::move(tax)), AuditAction::create, std::move(id), std::move(details));
  }
  Task<CommandResult> update(Tax tax) override {
    std::string id = tax.id, details = auditDetails(tax);
    return audited(BaseRemoteRepository::update(std::move(tax)), AuditAction::update, std::move(id), std::move(details));
  }
  Task<CommandResult> deleteById(std::string id) override { return audited(remove(id), AuditAction::delete_, id); }
  Task<std::optional<Tax>> getById(std::string id) override { return BaseRemoteRepository::getById(std::move(id)); }
  Stream<std::vector<Tax>> watchAll() override { return BaseRemoteRepository::watchAll(); }
  Stream<std::vector<Tax>> watchActiveTaxes() override { return watchRows("watchActiveTaxes:tax", Json::object()); }

 private:
  /// "IVA - 16%", as a server's own writes are audited.
  static std::string auditDetails(const Tax& tax) { return tax.name + " - " + formatReal(tax.rate) + "%"; }
};

}  // namespace tarvex
