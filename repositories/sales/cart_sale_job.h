// SPDX-License-Identifier: MIT
#pragma once
// The worker side of LocalSalesRepository::sellCart: the whole sale of a
// paid cart inside one transaction.
#include "data/session/database_session.h"
#include "data/session/table_set.h"
#include "repositories/sales/cart_sale.h"

namespace tarvex {

/// What the sale of a cart may write, announced once it has committed.
const TableSet& cartSaleWrites();

/// In this order: the open turn (none: an empty result with no turn id and
/// nothing written), the cart's pre-sale (Refusal preSaleNotFound or
/// preSaleNotPayable unless active), SalesDao::checkoutOn, the cart's
/// customer forgotten, each kitchen line in a savepoint of its own, and the
/// rows the hand-overs need.
CartSaleResult sellCartOn(DatabaseSession& session, CartSale sale);

}  // namespace tarvex
