// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/currencies/currency_repository.h"
#include "repositories/frame/base_remote_repository.h"

namespace tarvex {

/// The server's currencies: plain commands and "watchAll:currency"; the
/// server audits each write it accepts.
class RemoteCurrencyRepository final : public CurrencyRepository, private BaseRemoteRepository<Currency> {
 public:
  explicit RemoteCurrencyRepository(RemoteRepositoryParts parts)
      : BaseRemoteRepository(std::move(parts), "currency") {}

  Task<CommandResult> create(Currency currency) override { return BaseRemoteRepository::create(std::move(currency)); }
  Task<CommandResult> update(Currency currency) override { return BaseRemoteRepository::update(std::move(currency)); }
  Task<CommandResult> deleteById(std::string id) override { return remove(std::move(id)); }
  /// One "setBase" command: the server changes the bases in one transaction.
  Task<CommandResult> setBase(std::string id) override {
    return send(Command::custom("setBase", "currency", Json{{"id", id}}, id));
  }
  Task<std::vector<Currency>> getAll() override { return BaseRemoteRepository::getAll(); }
  Stream<std::vector<Currency>> watchAll() override { return BaseRemoteRepository::watchAll(); }
};

}  // namespace tarvex
