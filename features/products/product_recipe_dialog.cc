// SPDX-License-Identifier: MIT
#include "features/products/product_recipe_dialog.h"

#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/products/product_recipe_rows.h"

namespace tarvex {
namespace {

// Shows a product's recipe in a dialog whose body loads its own rows. The body starts the load
// from its constructor and then turns its AsyncContent to an error, an empty note or the list of
// ingredients. The ordered quantity is used twice, for the dialog's subtitle and for a total on
// each row, and both appear only from two units up.
const ComponentCss recipeDialogCss("product-recipe-dialog", R"(
.product-recipe-dialog-name { color: @text_primary; font-weight: 500; }
.product-recipe-dialog-total { color: @text_secondary; font-size: 12px; font-weight: 600; }
)");

class ProductRecipeBody : public Gtk::Box {
 public:
  // Only the product's id is used here, to load the rows; the name goes into the dialog's title
  // instead.
  ProductRecipeBody(ProviderContainer& container, Product product, std::int64_t quantity)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), container_(container), quantity_(quantity) {
    set_name("product-recipe-dialog");
    rows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    faces_ = Gtk::make_managed<AsyncContent>(
        *rows_, AsyncContent::Options{.name = "product-recipe-dialog", .spinnerSize = 32});
    pack_start(*faces_, Gtk::PACK_EXPAND_WIDGET);
    // Started last, because load reports through faces_ and rows_, which must exist by then.
    scope_.spawn(load(std::move(product.id)));
  }

 private:
  // A failure is stored and shown after the try block, so success and failure pass through the
  // same liveness check before any member is touched. The id is taken by value, so it lives as
  // long as the coroutine.
  Task<void> load(std::string productId) {
    WidgetLiveness liveness(*this);
    std::vector<RecipeRow> rows;
    std::exception_ptr failure;
    try {
      auto loading = loadRecipeRows(container_, std::move(productId));
      rows = co_await std::move(loading);
    } catch (const OperationCancelled&) {
      // A cancelled load is passed on, so it never appears to the user as an error.
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    // The dialog may have been closed during the await, and from here on the code uses faces_ and
    // rows_.
    if (liveness.mounted() == nullptr) co_return;
    if (failure) {
      faces_->showError(failure);
    } else if (rows.empty()) {
      faces_->showEmpty(*Gtk::make_managed<EmptyInfo>(
          EmptyInfo::Options{.icon = IconCodes::coffee, .text = std::string(currentL10n()->productNoIngredients())}));
    } else {
      show(rows);
    }
  }

  // This name hides Gtk::Widget::show() inside the class, so a plain show() without rows does not
  // compile here.
  void show(const std::vector<RecipeRow>& rows) {
    clearChildren(*rows_);
    const auto l10n = currentL10n();
    bool first = true;
    for (const RecipeRow& row : rows) {
      // The separator goes before each row except the first: three rows get two separators and
      // none trails the list.
      if (!first) rows_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      const std::string unit = label(row.ingredient.unit);
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* name = Gtk::make_managed<Gtk::Label>(row.ingredient.name);
      name->set_xalign(0);
      name->set_ellipsize(Pango::ELLIPSIZE_END);
      name->get_style_context()->add_class("product-recipe-dialog-name");
      line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
      auto* amounts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* each = Gtk::make_managed<Gtk::Label>(recipeDialogQuantity(row.quantity) + " " + unit);
      each->set_name("product-recipe-dialog-row-" + row.ingredient.id);
      each->set_xalign(1);
      amounts->pack_start(*each, Gtk::PACK_SHRINK);
      // For a single unit the total would only repeat the amount above it. For 0.25 per unit and 4
      // units the line shows 0.25 * 4 = 1, as formatted by recipeDialogQuantity.
      if (quantity_ >= 2) {
        auto* total = Gtk::make_managed<Gtk::Label>(
            std::string(l10n->sTotal()) + ": " +
            recipeDialogQuantity(row.quantity * static_cast<double>(quantity_)) + " " + unit);
        total->set_name("product-recipe-dialog-total-" + row.ingredient.id);
        total->set_xalign(1);
        total->get_style_context()->add_class("product-recipe-dialog-total");
        amounts->pack_start(*total, Gtk::PACK_SHRINK);
      }
      line->pack_start(*amounts, Gtk::PACK_SHRINK);
      rows_->pack_start(*line, Gtk::PACK_SHRINK);
    }
    rows_->show_all();
    faces_->showContent();
  }

  ProviderContainer& container_;
  std::int64_t quantity_;
  Gtk::Box* rows_ = nullptr;
  AsyncContent* faces_ = nullptr;
  AsyncScope scope_;
};

}  // namespace

// Ends when the dialog's task does. The container is held by reference, here and in the body, so
// the caller has to keep it alive until then.
Task<void> showProductRecipeDialog(Gtk::Widget& context, ProviderContainer& container, Product product,
                                   std::int64_t quantity) {
  const auto l10n = currentL10n();
  const std::string title = l10n->sRecetaDeArg0(product.name);
  std::optional<std::string> subtitle;
  if (quantity >= 2) subtitle = l10n->sTotalParaLaComandaArg0X(quantity);
  // The builder captures by reference, which relies on the title, subtitle and product living in
  // this coroutine's frame while the dialog's task is awaited.
  auto showing = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>&) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<ProductRecipeBody>(container, product, quantity);
    return makeResponsiveDialog(title, subtitle, *body, nullptr, DialogSize::large, true);
  });
  co_await std::move(showing);
}

}  // namespace tarvex
