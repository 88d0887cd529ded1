// SPDX-License-Identifier: MIT
// ComandasDao: the items of a kitchen order, found by the matching rule.
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/utils/uuid.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/comandas_dao_statements.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

constexpr const char* kById = "id = ?";

}  // namespace

Task<std::optional<std::string>> ComandasDao::updateComandaItemNotes(std::string comandaId, std::string productId,
                                                                     std::optional<std::string> notes,
                                                                     std::optional<std::string> cartItemId) {
  auto job = [comandaId = std::move(comandaId), productId = std::move(productId), notes = std::move(notes),
              cartItemId = std::move(cartItemId)](DatabaseSession& session) -> std::optional<std::string> {
    const std::optional<ComandaItem> item =
        comanda_statements::findMatchingItem(session, comandaId, productId, cartItemId);
    if (!item) return std::nullopt;
    const sqlite::SqlValue args[] = {item->id};
    updateRows(session, comandaItemsTableInfo(), ComandaItemsCompanion{.notes = notes}.toColumns(), kById, args);
    return item->id;
  };
  auto update = db().run({"comanda_items"}, std::move(job));
  co_return co_await std::move(update);
}

Task<std::string> ComandasDao::upsertComandaItem(ComandaItemsCompanion values) {
  if (!values.comandaId.present() || !values.productId.present()) {
    throw std::invalid_argument("upsertComandaItem needs the item's comanda id and product id");
  }
  const TableInfo& table = comandaItemsTableInfo();
  const auto valuesText = [&] { return values.toString(); };

  // Whether the item is inserted or updated is known only on the worker, so
  // both forms are checked here: an update only when the values themselves are
  // refused, an insert also when a required column is missing.
  ComandaItemsCompanion asUpdate = values;
  asUpdate.id = ColumnValue<std::string>::absent();  // a matched item keeps its id
  ColumnValues updateColumns = asUpdate.toColumns();
  checkIntegrity(table, updateColumns, false, valuesText);
  ComandaItemsCompanion asInsert = values;
  if (!asInsert.id.present()) asInsert.id = generateUuid();
  ColumnValues insertColumns = asInsert.toColumns();
  std::exception_ptr insertRefusal;
  try {
    checkIntegrity(table, insertColumns, true, valuesText);
  } catch (...) {
    insertRefusal = std::current_exception();
  }

  auto job = [&table, comandaId = values.comandaId.value(), productId = values.productId.value(),
              cartItemId = values.cartItemId.present() ? values.cartItemId.value() : std::nullopt,
              insertId = asInsert.id.value(), insertColumns = std::move(insertColumns),
              updateColumns = std::move(updateColumns), insertRefusal](DatabaseSession& session) {
    const std::optional<ComandaItem> match =
        comanda_statements::findMatchingItem(session, comandaId, productId, cartItemId);
    if (match) {
      const sqlite::SqlValue args[] = {match->id};
      updateRows(session, table, updateColumns, kById, args);
      return match->id;
    }
    if (insertRefusal) std::rethrow_exception(insertRefusal);
    insertRow(session, table, insertColumns);
    return insertId;
  };
  auto upsert = db().runInTransaction({"comanda_items"}, std::move(job));
  co_return co_await std::move(upsert);
}

}  // namespace tarvex
