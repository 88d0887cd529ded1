// SPDX-License-Identifier: MIT
#include "presentation/barcode/barcode_scan_action.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/async/cancellation.h"
#include "core/providers/provider_container.h"
#include "data/daos/products_dao.h"
#include "data/providers/database_providers.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

// Turns a scanned code into a cart addition in two awaited steps, the look-up and then the cart's
// own addition, and folds whatever happens, cancellation apart, into one outcome. The product's
// name is set as soon as the row is found, so a refused or failed addition can still name it.
Task<BarcodeScanOutcome> addScannedProductToCart(ProviderContainer& container, std::string code) {
  BarcodeScanOutcome outcome;
  try {
    std::shared_ptr<ProductsDao> products = container.read(productsDaoProvider);
    auto lookUp = products->getProductByCode(code);
    const std::optional<Product> row = co_await std::move(lookUp);
    if (!row) {
      outcome.kind = BarcodeScanOutcome::Kind::notFound;
      co_return outcome;
    }
    outcome.productName = row->name;
    std::shared_ptr<CartNotifier> cart = container.read(cartProvider.notifier());
    auto add = cart->addToCartReporting(ProductViewModel::fromEntity(*row, false));
    const bool added = co_await std::move(add);
    outcome.kind = added ? BarcodeScanOutcome::Kind::added : BarcodeScanOutcome::Kind::refused;
  } catch (const OperationCancelled&) {
    // Must stand before the catch-all, which would otherwise report a cancelled task as a failed
    // scan.
    throw;
  } catch (...) {
    outcome.kind = BarcodeScanOutcome::Kind::failed;
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

}  // namespace tarvex
