// SPDX-License-Identifier: MIT
#include "data/daos/comandas_dao_statements.h"

#include <stdexcept>
#include <utility>

#include "data/daos/comandas_dao.h"
#include "data/daos/dao.h"
#include "data/daos/dao_rows.h"
#include "data/enums/enum_support.h"
#include "data/tables/table_writes.h"
#include "data/types/date_time.h"

namespace tarvex::comanda_statements {
namespace {

// Holds the SQL and the rules on single rows that the kitchen-order calls share: board order,
// status tests, look-ups and the matching of items. Order updates pass through writeComanda, and
// setStatus and setPriority add the updated_at stamp to the column they change. Nothing here opens
// a transaction or calls noteWrites, so the caller takes care of both.
constexpr const char* kById = "id = ?";


}  // namespace

// The rowid settles orders with equal priority and creation time, so the order is the same on each
// read. Alias "c" gives "c.priority ASC, c.created_at DESC, c.rowid DESC". The alias goes into the
// SQL text as it is, not as a bound value, so pass a name fixed in the code.
std::string boardOrder(std::string_view alias) {
  const std::string prefix = alias.empty() ? std::string() : std::string(alias) + ".";
  return prefix + "priority ASC, " + prefix + "created_at DESC, " + prefix + "rowid DESC";
}

void validateStatusTransition(ComandaStatus from, ComandaStatus to) {
  if (isAllowedStatusTransition(from, to)) return;
  throw Refusal(RefusalKind::invalidStatusTransition, {std::string(enumName(from)), std::string(enumName(to))});
}

bool isChangeable(ComandaStatus status) noexcept {
  return status == ComandaStatus::pendiente || status == ComandaStatus::bloqueado;
}

// "cancelado" counts as done, so a cancelled order does not hold back the orders waiting for its
// products.
bool isDone(ComandaStatus status) noexcept {
  return status == ComandaStatus::listo || status == ComandaStatus::entregado || status == ComandaStatus::cancelado;
}

std::vector<Comanda> toComandas(const std::vector<sqlite::QueryRow>& rows) {
  return rowsAs<Comanda>(rows);
}

std::optional<Comanda> findComanda(DatabaseSession& session, const std::string& id) {
  const sqlite::SqlValue args[] = {id};
  return singleRowAs<Comanda>(session.select("SELECT * FROM comandas WHERE id = ?", args));
}

Comanda requireComanda(DatabaseSession& session, const std::string& id) {
  std::optional<Comanda> comanda = findComanda(session, id);
  if (!comanda) throw Refusal(RefusalKind::comandaNotFound, {id});
  return std::move(*comanda);
}

// Writes only the columns set in values; the result is the number of rows changed, 0 when no order
// has the id.
int writeComanda(DatabaseSession& session, const std::string& id, const ComandasCompanion& values) {
  const sqlite::SqlValue args[] = {id};
  return updateRows(session, comandasTableInfo(), values.toColumns(), kById, args);
}

// Makes no check of the old status, and an unknown id changes no row without a refusal.
int setStatus(DatabaseSession& session, const std::string& id, ComandaStatus status) {
  return writeComanda(session, id, ComandasCompanion{.status = status, .updatedAt = session.stamps().now()});
}

void changeStatusChecked(DatabaseSession& session, const std::string& id, ComandaStatus status) {
  // Reads the status from the row instead of trusting a caller's earlier copy, and throws before
  // the write. Setting "pendiente" on an order already "pendiente" is refused, since no status may
  // follow itself.
  validateStatusTransition(requireComanda(session, id).status, status);
  setStatus(session, id, status);
}

int setPriority(DatabaseSession& session, const std::string& id, std::int64_t priority) {
  return writeComanda(session, id, ComandasCompanion{.priority = priority, .updatedAt = session.stamps().now()});
}

std::vector<Comanda> holdingProduct(DatabaseSession& session, const std::string& preSaleId,
                                    const std::string& productId) {
  const sqlite::SqlValue args[] = {preSaleId, productId};
  // The subquery yields an order once even when two of its items are the same product, where a
  // join would repeat it.
  return toComandas(session.select(
      "SELECT * FROM comandas WHERE pre_sale_id = ? AND id IN "
      "(SELECT comanda_id FROM comanda_items WHERE product_id = ?) ORDER BY " + boardOrder(),
      args));
}

std::vector<Comanda> blockedDependants(DatabaseSession& session, const std::string& preSaleId,
                                       const std::string& productId) {
  const sqlite::SqlValue args[] = {preSaleId, productId, std::string(enumName(ComandaStatus::bloqueado))};
  return toComandas(session.select(
      "SELECT * FROM comandas WHERE pre_sale_id = ? AND depends_on_product_id = ? AND status = ? ORDER BY " +
          boardOrder(),
      args));
}

std::optional<ComandaItem> findMatchingItem(DatabaseSession& session, const std::string& comandaId,
                                            const std::string& productId,
                                            const std::optional<std::string>& cartItemId) {
  std::optional<sqlite::QueryRow> row;
  if (cartItemId) {
    const sqlite::SqlValue args[] = {comandaId, *cartItemId, productId};
    // For cart line k1 and product p1 this finds the item made from k1, or an item of p1 without a
    // cart line, but not one of p1 made from k2. When the first two both exist, the look-up fails
    // instead of picking one.
    row = singleRowOrNone(session.select(
        "SELECT * FROM comanda_items WHERE comanda_id = ? "
        "AND (cart_item_id = ? OR (cart_item_id IS NULL AND product_id = ?))",
        args));
  } else {
    const sqlite::SqlValue args[] = {comandaId, productId};
    // The items' own cart lines are not looked at here, so a product that stands on two lines of
    // the order gives two rows and the call fails.
    row = singleRowOrNone(session.select("SELECT * FROM comanda_items WHERE comanda_id = ? AND product_id = ?", args));
  }
  if (!row) return std::nullopt;
  return ComandaItem::fromRow(*row);
}

}  // namespace tarvex::comanda_statements
