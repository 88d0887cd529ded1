// SPDX-License-Identifier: MIT
#pragma once
// CartViewBuilder: the open carts as the sales screen shows them, read from
// the stored carts: each cart with its lines and its open pre-sale (a cart
// without one stays out), and the user's first cart with its pre-sale made
// when none is stored. The look-ups under way are shared between builds.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/shared_task.h"
#include "core/async/task.h"
#include "data/tables/pre_sales.h"
#include "data/tables/taxes.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

class AsyncScope;
class CartRepository;
class PreSaleRepository;
class Ref;

class CartViewBuilder {
 public:
  /// Reads through `ref` and runs the shared look-ups in `scope`; both
  /// belong to the cart's state holder, which owns the builder.
  CartViewBuilder(Ref& ref, AsyncScope& scope) : ref_(ref), scope_(scope) {}

  /// The user's carts, read afresh after every write already made.
  Task<CartStateViewModel> build(std::string userId, std::vector<Tax> taxes);

 private:
  Task<CartInstanceViewModel> defaultInstanceFor(std::string userId, std::vector<Tax> taxes);
  /// The user's first cart and its pre-sale. Static: it may settle after the holder has gone.
  static Task<CartInstanceViewModel> createDefault(std::shared_ptr<CartRepository> carts, std::string userId,
                                                   std::vector<Tax> taxes);
  Task<std::optional<PreSale>> preSaleForInstance(std::string instanceId);
  static Task<std::optional<PreSale>> lookUpPreSale(std::shared_ptr<PreSaleRepository> preSales,
                                                    std::string instanceId);

  Ref& ref_;
  AsyncScope& scope_;
  std::optional<CartInstanceViewModel> defaultInstance_;
  std::optional<std::string> defaultInstanceUserId_;
  std::optional<SharedTask<CartInstanceViewModel>> pendingDefault_;
  std::map<std::string, SharedTask<std::optional<PreSale>>> pendingPreSales_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarvex
