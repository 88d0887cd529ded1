// SPDX-License-Identifier: MIT
#include "features/purchases/purchase_actions.h"

#include <gtkmm/widget.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/purchases/purchase_dialog.h"
#include "features/common/dialogs/reasoned_delete_dialog.h"
#include "network/sync/command_result.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/purchases/purchase_repository_provider.h"

namespace tarvex {
namespace {

// Links the purchase screens to the repositories for correcting and deleting a purchase. A
// correction reads the purchase, then the inventory names, and hands both to the purchase dialog;
// a deletion starts from a confirmation dialog and runs through the helper here, which turns a
// failed command result into an exception for that dialog. The widget that started either may
// vanish while it is pending, so it is looked up again through WidgetLiveness before use.
Task<void> deletePurchaseChecked(std::shared_ptr<PurchaseRepository> purchases, std::string id, std::string reason) {
  auto deleting = purchases->deleteById(std::move(id), std::move(reason));
  throwIfFailed(co_await std::move(deleting));
}

}  // namespace

Task<std::map<std::string, std::string>> readInventoryNames(ProviderContainer& container) {
  auto ingredientsReading = container.read(ingredientRepositoryProvider)->getAll();
  const std::vector<Ingredient> ingredients = co_await std::move(ingredientsReading);
  auto productsReading = container.read(productRepositoryProvider)->getAll();
  const std::vector<Product> products = co_await std::move(productsReading);
  std::map<std::string, std::string> names;
  // emplace keeps the first entry for a key, so if an ingredient and a product shared an id, the
  // ingredient's name would stay.
  for (const Ingredient& ingredient : ingredients) names.emplace(ingredient.id, ingredient.name);
  for (const Product& product : products) names.emplace(product.id, product.name);
  co_return names;
}

Task<void> openPurchaseCorrection(Gtk::Widget& context, ProviderContainer& container, std::string purchaseId) {
  WidgetLiveness liveness(context);
  auto reading = container.read(purchaseRepositoryProvider)->getPurchaseWithItems(std::move(purchaseId));
  std::optional<PurchaseWithItems> stored = co_await std::move(reading);
  // Checked before the names are read, so a missing purchase or a closed screen does not cost two
  // more full reads.
  if (!stored || liveness.mounted() == nullptr) co_return;
  auto naming = readInventoryNames(container);
  std::map<std::string, std::string> names = co_await std::move(naming);
  // Reading the names suspended again, so the earlier check no longer holds.
  if (Gtk::Widget* mounted = liveness.mounted()) {
    showPurchaseDialog(*mounted, container,
                       PurchaseCorrection{std::move(stored->purchase), std::move(stored->items), std::move(names)});
  }
}

void confirmDeletePurchase(Gtk::Widget& context, ProviderContainer& container, std::string purchaseId) {
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container;
  WidgetLiveness liveness(context);
  showReasonedDeleteDialog(
      context,
      ReasonedDeleteOptions{
          .title = std::string(l10n->sEliminarCompra()),
          .message = std::string(l10n->sEliminarEstaCompraElStockDeLosIngredientes()),
          .remove = [owner, purchaseId](std::string reason) {
            // The repository is read when the deletion is confirmed, not when the dialog opens.
            // The id is copied rather than moved, so the callback can run again after a failed
            // attempt.
            return deletePurchaseChecked(owner->read(purchaseRepositoryProvider), purchaseId, std::move(reason));
          },
          .onDeleted =
              [liveness] {
                if (Gtk::Widget* mounted = liveness.mounted()) {
                  showTarvexSnackbar(*mounted, std::string(currentL10n()->sCompraEliminadaExitosamente()),
                                     SnackbarVariant::success);
                }
              }});
}

}  // namespace tarvex
