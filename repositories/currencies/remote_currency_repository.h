// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/currencies/currency_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's currencies: plain commands and "watchAll:currency"; each
/// accepted write is audited ("USD - US Dollar", as a server's own).
class RemoteCurrencyRepository final : public CurrencyRepository, private BaseRemoteRepository<Currency> {
 public:
  explicit RemoteCurrencyRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "currency") {}

  Task<CommandResult> create(Currency currency) override {
    std::string id = currency.id, details = currency.code + " - " + currency.name;
    return audited(BaseRemoteRepository::create(std::move(currency)), AuditAction::create, std::move(id), std::move(details));
  }
  Task<CommandResult> update(Currency currency) override {
    std::string id = currency.id, details = currency.code + " - " + currency.name;
    return audited(BaseRemoteRepository::update(std::move(currency)), AuditAction::update, std::move(id), std::move(details));
  }
  Task<CommandResult> deleteById(std::string id) override { return audited(remove(id), AuditAction::delete_, id); }
  /// One "setBase" command: the server changes the bases in one transaction.
  Task<CommandResult> setBase(std::string id) override {
    return audited(send(Command::custom("setBase", "currency", Json{{"id", id}}, id)), AuditAction::update, id);
  }
  Task<std::vector<Currency>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<Currency>> watchAll() override { return BaseRemoteRepository::watchAll(); }
};

}  // namespace tarvex
