// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_providers.h"

#include <memory>
#include <optional>

#include "data/providers/auth_provider.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/comandas/comandas_repository_provider.h"

namespace tarvex {

// These providers feed the sales cart: one follows the signed-in user into the repository's stream
// of stored carts, one makes the cart's notifier, and one follows that notifier's state to the
// kitchen orders of the active cart. Because they watch their sources, a change of user or of
// active cart replaces the stream instead of leaving listeners on the old one.
const StreamProvider<std::vector<CartInstanceWithItems>> cartInstancesStreamProvider(
    [](Ref& ref) -> Stream<std::vector<CartInstanceWithItems>> {
      const std::optional<UserViewModel> user = ref.watch(authProvider);
      if (!user) return Stream<std::vector<CartInstanceWithItems>>::value({});
      return ref.watch(cartRepositoryProvider)->watchCartInstancesForUser(user->id);
    },
    {.autoDispose = true, .name = "cartInstancesStreamProvider"});

const NotifierProvider<CartNotifier> cartProvider([](Ref& ref) { return std::make_shared<CartNotifier>(ref); },
                                                  {.autoDispose = true, .name = "cartProvider"});

const StreamProvider<std::vector<ComandaWithItems>> activeCartComandasProvider(
    [](Ref& ref) -> Stream<std::vector<ComandaWithItems>> {
      const CartState state = ref.watch(cartProvider);
      // Tested first, so activeInstance() is asked only of a cart that has instances.
      if (!state.cart || state.cart->instances.empty()) return Stream<std::vector<ComandaWithItems>>::value({});
      const std::optional<std::string> preSaleId = state.cart->activeInstance().preSaleId;
      // An empty id counts as no pre-sale, so no query runs for it.
      if (!preSaleId || preSaleId->empty()) return Stream<std::vector<ComandaWithItems>>::value({});
      return ref.watch(comandasRepositoryProvider)->watchComandasWithItemsByPreSale(*preSaleId);
    },
    {.autoDispose = true, .name = "activeCartComandasProvider"});

}  // namespace tarvex
