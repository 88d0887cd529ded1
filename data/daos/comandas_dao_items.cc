// SPDX-License-Identifier: MIT
// ComandasDao: the items of a kitchen order, found by the matching rule.
#include <stdexcept>
#include <utility>

#include "data/daos/comandas_dao.h"
#include "data/daos/comandas_dao_statements.h"
#include "data/tables/table_writes.h"

namespace tarvex {
namespace {

// Finds one line of a kitchen order and either edits its notes or stores another terminal's copy
// of it. Both calls search through comanda_statements::findMatchingItem, so they agree on which
// row is meant. The Task forms move their arguments into a job for the database, and the
// worker-side forms do the work on the session they are given. The id of the matched row, not one
// sent by the caller, selects the row to update.
constexpr const char* kById = "id = ?";

}  // namespace

Task<std::optional<std::string>> ComandasDao::updateComandaItemNotes(std::string comandaId, std::string productId,
                                                                     std::optional<std::string> notes,
                                                                     std::optional<std::string> cartItemId) {
  auto job = [comandaId = std::move(comandaId), productId = std::move(productId), notes = std::move(notes),
              cartItemId = std::move(cartItemId)](DatabaseSession& session) {
    return updateComandaItemNotesOn(session, comandaId, productId, notes, cartItemId);
  };
  auto update = db().run({"comanda_items"}, std::move(job));
  co_return co_await std::move(update);
}

std::optional<std::string> ComandasDao::updateComandaItemNotesOn(DatabaseSession& session,
                                                                 const std::string& comandaId,
                                                                 const std::string& productId,
                                                                 const std::optional<std::string>& notes,
                                                                 const std::optional<std::string>& cartItemId) {
  const std::optional<ComandaItem> item = comanda_statements::findMatchingItem(session, comandaId, productId, cartItemId);
  // Leaves before noteWrites, so this form reports no write when nothing matched.
  if (!item) return std::nullopt;
  const sqlite::SqlValue args[] = {item->id};
  // A none in notes is still a given column here: it writes NULL instead of leaving the old text.
  updateRows(session, comandaItemsTableInfo(), ComandaItemsCompanion{.notes = notes}.toColumns(), kById, args);
  session.noteWrites({"comanda_items"});
  return item->id;
}

Task<std::string> ComandasDao::upsertComandaItem(ComandaItemsCompanion values) {
  auto upsert = db().runInTransaction({"comanda_items"}, [values = std::move(values)](DatabaseSession& session) {
    return upsertComandaItemOn(session, values);
  });
  co_return co_await std::move(upsert);
}

// Whether the item is inserted or updated is known only once the match is
// read, so both forms are checked: an update fails only when the values
// themselves are refused, an insert also when a required column is missing.
std::string ComandasDao::upsertComandaItemOn(DatabaseSession& session, const ComandaItemsCompanion& values) {
  // The two ids are the search key of the match, so even a plain update needs them; the check runs
  // before anything is read.
  if (!values.comandaId.present() || !values.productId.present()) {
    throw std::invalid_argument("upsertComandaItem needs the item's comanda id and product id");
  }
  const TableInfo& table = comandaItemsTableInfo();
  const auto valuesText = [&] { return values.toString(); };
  ComandaItemsCompanion asUpdate = values;
  asUpdate.id = ColumnValue<std::string>::absent();  // a matched item keeps its id
  const ColumnValues updateColumns = asUpdate.toColumns();
  checkIntegrity(table, updateColumns, false, valuesText);

  // A cart line that is absent and one given as null both end as none, and the match then goes by
  // product alone.
  const std::optional<std::string> cartItemId = values.cartItemId.present() ? values.cartItemId.value() : std::nullopt;
  const std::optional<ComandaItem> match =
      comanda_statements::findMatchingItem(session, values.comandaId.value(), values.productId.value(), cartItemId);
  session.noteWrites({"comanda_items"});
  if (match) {
    const sqlite::SqlValue args[] = {match->id};
    // The cart line is among the columns written when given, so a legacy item matched by its
    // product takes it over and is matched by that cart line from then on.
    updateRows(session, table, updateColumns, kById, args);
    return match->id;
  }
  ComandaItemsCompanion asInsert = values;
  // An id that came with the values is kept. The new one is set before the columns are built, so
  // the check and the insert both see it.
  if (!asInsert.id.present()) asInsert.id = session.stamps().newId();
  const ColumnValues insertColumns = asInsert.toColumns();
  checkIntegrity(table, insertColumns, true, valuesText);
  insertRow(session, table, insertColumns);
  return asInsert.id.value();
}

}  // namespace tarvex
