// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/providers/provider.h"
#include "data/models/cart_with_items.h"
#include "data/models/comanda_with_items.h"
#include "presentation/pos/cart_notifier.h"

namespace tarvex {

/// The signed-in user's stored carts with their lines and products, again on
/// every change of the cart tables; one empty list while nobody is signed in.
/// Disposed when nothing listens.
extern const StreamProvider<std::vector<CartInstanceWithItems>> cartInstancesStreamProvider;

/// The cart's state holder; disposed when no screen listens and no
/// operation runs. The same holder serves every rebuild of its state.
extern const NotifierProvider<CartNotifier> cartProvider;

/// The kitchen orders of the active cart's pre-sale with their items and
/// products, again on every change of the cart; one empty list while the
/// cart is not loaded or has no pre-sale.
extern const StreamProvider<std::vector<ComandaWithItems>> activeCartComandasProvider;

}  // namespace tarvex
