// SPDX-License-Identifier: MIT
#include "repositories/pre_sales/remote_pre_sale_repository.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace tarvex {
namespace {

// Carries pre-sale calls to the server: the writes become custom commands whose result is checked,
// and the cart lookup becomes a single query decoded from its first row.
Task<void> resetDone(Task<CommandResult> pending) {
  auto checked = orThrow(std::move(pending));
  co_await std::move(checked);
}

// Takes the query manager by value, so it stays alive during the wait without relying on the
// repository.
Task<std::optional<PreSale>> newestActiveOf(std::shared_ptr<RemoteQueryManager> queries, std::string cartInstanceId) {
  auto pending = queries->queryOnce("getByCartInstanceId:preSale", Json{{"cartInstanceId", std::move(cartInstanceId)}});
  const QueryRows rows = co_await std::move(pending);
  // No rows means no pre-sale; otherwise only the first counts, so the choice of the newest rests
  // on the server's order.
  if (rows.empty()) co_return std::nullopt;
  co_return PreSale::fromJson(rows.front());
}

}  // namespace

Task<std::string> RemotePreSaleRepository::createPreSale(std::optional<std::string> cartInstanceId) {
  Json data = Json::object();
  // Without a cart the key is left out, not sent as null.
  if (cartInstanceId) data["cartInstanceId"] = *cartInstanceId;
  return createdIdOrThrow(send(Command::custom("createPreSale", entityType(), std::move(data))));
}

Task<std::optional<PreSale>> RemotePreSaleRepository::getByCartInstanceId(std::string cartInstanceId) {
  return newestActiveOf(queries(), std::move(cartInstanceId));
}

Task<void> RemotePreSaleRepository::resetToActive(std::string id) {
  return resetDone(send(Command::custom("resetToActive", entityType(), std::nullopt, std::move(id))));
}

}  // namespace tarvex
