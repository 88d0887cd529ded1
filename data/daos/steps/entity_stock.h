// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "core/l10n/refusal.h"
#include "data/enums/stock_entity_type.h"

namespace tarvex {

class DatabaseSession;

// Worker-side stock writes of one product or one ingredient, without recipe
// expansion, for the jobs of the DAOs that record stock movements and waste.
// Each is one relative UPDATE that stamps updated_at; callers announce the
// table named by stockTableName.

/// "products" or "ingredients".
std::string_view stockTableName(StockEntityType type) noexcept;

/// Adds a signed delta. A decrease lands only when it leaves the stock at 0 or
/// above; an increase lands whenever the row exists, even when the stock stays
/// below zero. True when the row changed.
bool applyEntityStockDelta(DatabaseSession& session, StockEntityType type, const std::string& id, double delta);

/// Adds `amount` with no condition on the stock; true when the row exists
/// (a missing row is skipped).
bool incrementEntityStock(DatabaseSession& session, StockEntityType type, const std::string& id, double amount);

/// @throw Refusal productNotFound / ingredientNotFound when no row has the id.
void requireStockEntity(DatabaseSession& session, StockEntityType type, const std::string& id);
/// "Stock insuficiente para el producto <id>" or "... el ingrediente <id>".
Refusal insufficientStockError(StockEntityType type, const std::string& id);

}  // namespace tarvex
