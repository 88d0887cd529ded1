// SPDX-License-Identifier: MIT
#include "features/products/products_view.h"

#include <gtkmm/overlay.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/barcode/barcode_keyboard_listener.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/layout/buttons.h"
#include "features/product_search/products_search.h"
#include "features/products/product_recipe_dialog.h"
#include "features/products/upsert_product_view.h"
#include "features/common/inventory/item_inventory_details_view.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/product_search/products_search_providers.h"
#include "repositories/product_categories/product_category_repository_provider.h"

namespace tarvex {

// Puts the product search, a corner button for a new product and a barcode listener into one view.
// Tile actions open the details, the editor or the recipe, and a scanned code goes to
// handleScannedCode as a coroutine in scope_. The search and openNewProduct share searchKey_,
// which is how the button learns the category chosen in the search. The listener wraps the overlay
// that holds the search and the button, so it is the listener that is packed into the view.
ProductsView::ProductsView(ProviderContainer& container, std::string searchKey, std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), container_(container), searchKey_(std::move(searchKey)) {
  set_name("products-view");
  const auto l10n = currentL10n();
  ProviderContainer* owner = &container_;
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* search = Gtk::make_managed<ProductsSearch>(
      container_, searchKey_,
      ProductsSearchOptions{
          .onTap =
              [this, owner](const ProductViewModel& product) {
                const auto texts = currentL10n();
                showAppDialog(
                    *this, std::string(texts->sInformacionDelProducto()),
                    [owner, product] { return Gtk::make_managed<ItemInventoryDetailsView>(*owner, product); },
                    std::string(texts->sResumenDelProductoEstadisticasYDetalles()));
              },
          .onEdit =
              [this, owner](const ProductViewModel& product) {
                showUpsertProductView(*this, *owner, {.param = UpsertProductParam::fromProductViewModel(product)});
              },
          .onRecipe =
              [this, owner](const ProductViewModel& product) {
                // Only the id and the name are filled in, since the recipe dialog reads nothing
                // else of the product. A quantity of 1 gives the amounts per unit, without totals
                // or a subtitle.
                spawn(showProductRecipeDialog(*this, *owner, Product{.id = product.id, .name = product.name}, 1));
              },
          .allowDelete = true,
          .showInactive = true,
          .stockChipOnlyWhenLow = false,
          .showExportMenu = true,
          .tileTooltip = std::string(l10n->sTocaParaVerInformacionDelProducto()),
          .onCreateProduct =
              [this, owner](const std::string& code) { showUpsertProductView(*this, *owner, {.prefillCode = code}); },
          .clock = clock,
          .showPictures = true});
  overlay->add(*search);
  addCornerButton(*overlay, IconCodes::add, std::string(l10n->sNuevoProducto()), "products_create",
                  [this] { openNewProduct(); });
  auto* scanner = Gtk::make_managed<BarcodeKeyboardListener>(
      *overlay, clock, [this](const std::string& code) { scope_.spawn(handleScannedCode(code)); });
  scanner->set_name("products-barcode");
  pack_start(*scanner, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

ProductsView::~ProductsView() = default;

// The category is a convenience and never holds up the form. It stays unset when the selection is
// not a single category, when the categories have not loaded, or when the chosen id is no longer
// among them.
void ProductsView::openNewProduct() {
  std::optional<std::string> categoryId;
  const ProductCategorySelection chosen = container_.read(productsSearchCategoryProvider(searchKey_));
  // get_if gives null for the other kinds of selection, so those skip the lookup.
  if (const auto* one = std::get_if<ProductsByCategory>(&chosen)) {
    // Only a category that still exists among the loaded ones.
    const auto categories = container_.read(productCategoriesStreamProvider);
    if (categories.hasValue()) {
      for (const ProductCategory& category : categories.value()) {
        if (category.id == one->categoryId) categoryId = category.id;
      }
    }
  }
  showUpsertProductView(*this, container_, {.initialCategoryId = categoryId});
}

// The code is taken by value because it is used again after the lookup's await, when the
// listener's string may be gone.
Task<void> ProductsView::handleScannedCode(std::string code) {
  WidgetLiveness liveness(*this);
  try {
    auto finding = findProductIdByCode(container_, code);
    const std::optional<std::string> id = co_await std::move(finding);
    Gtk::Widget* mounted = liveness.mounted();
    // The view can be closed while the lookup runs; then nothing opens, and container_ must not be
    // touched either.
    if (mounted == nullptr) co_return;
    if (!id) {
      showUpsertProductView(*mounted, container_, {.prefillCode = code});
      co_return;
    }
    // Awaited and not spawned, so a failure while the editor opens reaches the catch below, like
    // one from the lookup.
    auto opening = showUpsertProductViewFor(*mounted, container_, *id);
    co_await std::move(opening);
  } catch (...) {
    // Takes the liveness instead of the view, because the failure may arrive after the view has
    // gone.
    showStepFailure(liveness);
  }
}

}  // namespace tarvex
