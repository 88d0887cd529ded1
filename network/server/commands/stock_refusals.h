// SPDX-License-Identifier: MIT
#pragma once
// The stock refusals of the server's routines, each with the text a command
// answers with for it: the refusal's frame tells this build's terminals what
// was refused, the text is the one every terminal of the protocol reads.
#include <cstdint>
#include <string>

#include "data/enums/stock_entity_type.h"
#include "network/server/commands/command_error.h"

namespace tarvex {

/// A guarded delta of a product's or an ingredient's own stock (a plain
/// update's "stockDelta", a waste record's stock): "Bad state: Stock
/// insuficiente para producto <id> con delta <delta>" ("ingrediente" for an
/// ingredient), the delta as a real's text ("-3.0").
AnsweredRefusal refusedStockDelta(StockEntityType type, const std::string& id, double delta);

/// A stock action of a product or an ingredient (reserve, deduct, a delta):
/// "Bad state: Stock insuficiente para <id>".
AnsweredRefusal refusedStockAction(StockEntityType type, const std::string& id);

/// The units a cart line gains, which the product or its recipe cannot give:
/// "Bad state: Stock insuficiente para reservar <units> de <productId>".
AnsweredRefusal refusedReservation(const std::string& productId, std::int64_t units);

}  // namespace tarvex
