// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/currencies/currency_repository.h"
#include "repositories/frame/remote_catalogue_repository.h"

namespace tarvex {

/// The server's currencies: plain commands and "watchAll:currency"; the
/// server audits each write it accepts.
class RemoteCurrencyRepository final : public RemoteCatalogueRepository<CurrencyRepository> {
 public:
  explicit RemoteCurrencyRepository(RemoteRepositoryParts parts)
      : RemoteCatalogueRepository(std::move(parts), "currency") {}

  /// One "setBase" command: the server changes the bases in one transaction.
  Task<CommandResult> setBase(std::string id) override {
    return send(Command::custom("setBase", "currency", Json{{"id", id}}, id));
  }
};

}  // namespace tarvex
