// SPDX-License-Identifier: MIT
#include "features/products/upsert_product_ingredients_form.h"

#include "features/common/kit/clear_children.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/enums/enum_support.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/containers.h"
#include "features/common/layout/margins.h"
#include "features/common/layout/placeholders.h"
#include "features/common/theme/component_css.h"
#include "features/common/inventory/inventory_item_search_field.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/products/product_form_model.h"
#include "repositories/ingredients/ingredient_repository.h"
#include "repositories/ingredients/ingredient_repository_provider.h"

namespace tarvex {
namespace {

// Edits the recipe inside the product form: a search field adds ingredients, and each line has a
// quantity input and a remove button. The lines belong to the ProductFormNotifier, and the widget
// only mirrors them. Adding and removing go to the notifier, whose state stream brings back a new
// recipeVersion, and that makes rebuildLines draw all rows again. Crossing the width limit
// rebuilds them too. The ingredients to search are loaded by a coroutine, and a spinner holds the
// field's place until they arrive.
const ComponentCss recipeFormCss("product-recipe", R"(
.product-recipe-name { color: @text_primary; font-weight: 700; }
.product-recipe-unit { font-weight: 700; }
.product-recipe-remove { color: @error; }
)");

// The form's allocated width from which a line is laid out in one row: at 599 the name stands
// above the controls, at 600 beside them.
constexpr int kRecipeWideFrom = 600;

}  // namespace

UpsertProductIngredientsForm::UpsertProductIngredientsForm(ProviderContainer& container,
                                                           std::shared_ptr<ProductFormNotifier> form)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container), form_(std::move(form)) {
  set_name("product-recipe");
  const auto l10n = currentL10n();
  pack_start(*Gtk::make_managed<SectionLabel>(IconCodes::coffee, std::string(l10n->productIngredients())),
             Gtk::PACK_SHRINK);
  searchHolder_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* spinner = runningSpinner("product-recipe-loading", 32, 32);
  searchHolder_->pack_start(*spinner, Gtk::PACK_SHRINK);
  pack_start(*searchHolder_, Gtk::PACK_SHRINK);
  lines_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  setMargins(*lines_, 8);
  pack_start(*Gtk::make_managed<TarvexOutlinerContainer>(*lines_), Gtk::PACK_SHRINK);
  // A rebuild destroys the quantity inputs, and with them the focus and cursor of someone typing.
  // So only a new recipeVersion causes one, and other changes of the form's state pass by.
  states_ = form_->stream().listen([this](const ProductFormState& state) {
    if (state.recipeVersion != shownVersion_) rebuildLines();
  });
  // Draws the lines the form already holds and records their version. It needs lines_, and so do
  // the listener's later calls, so both come after lines_ is made.
  rebuildLines();
  scope_.spawn(loadIngredients());
}

UpsertProductIngredientsForm::~UpsertProductIngredientsForm() = default;

// Rows are rebuilt only when the width crosses the limit, not on each resize. wide_ is updated at
// once, so further allocations on the same side return early and queue nothing.
void UpsertProductIngredientsForm::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool wide = allocation.get_width() >= kRecipeWideFrom;
  if (wide == wide_) return;
  wide_ = wide;
  // Put off until idle, because replacing children in the middle of an allocation would disturb
  // the layout being done. The callback reads wide_ when it runs, so it draws the latest shape
  // even if the limit was crossed again meanwhile.
  Glib::signal_idle().connect_once(whileAlive(*this, [this] { rebuildLines(); }));
}

// Read once per opening: ingredients made meanwhile are offered next time.
Task<void> UpsertProductIngredientsForm::loadIngredients() {
  WidgetLiveness liveness(*this);
  auto reading = container_.read(ingredientRepositoryProvider)->getAll();
  std::vector<Ingredient> rows = co_await std::move(reading);
  // The form may have been closed during the read, and showSearch works on its members.
  if (liveness.mounted() == nullptr) co_return;
  std::vector<IngredientViewModel> ingredients;
  ingredients.reserve(rows.size());
  for (const Ingredient& row : rows) ingredients.push_back(IngredientViewModel::fromIngredient(row, false));
  showSearch(std::move(ingredients));
}

void UpsertProductIngredientsForm::showSearch(std::vector<IngredientViewModel> ingredients) {
  const auto l10n = currentL10n();
  // Removes the spinner, so the field takes its place in the same holder.
  clearChildren(*searchHolder_);
  // The search field takes the general item variant, so each ingredient is wrapped in one here and
  // unwrapped again in onSelected.
  std::vector<InventoryItemViewModel> items(ingredients.begin(), ingredients.end());
  // A weak pointer, so the field's callback does not keep the notifier alive; a selection made
  // after it has gone does nothing.
  std::weak_ptr<ProductFormNotifier> form = form_;
  auto* field = Gtk::make_managed<InventoryItemSearchField>(
      std::move(items),
      InventoryItemSearchFieldOptions{.name = "product-recipe-search",
                                      .label = std::string(l10n->sBuscarIngrediente()),
                                      .hint = std::string(l10n->sEscribeParaBuscar()),
                                      .onSelected =
                                          [form](const InventoryItemViewModel& item) {
                                            auto held = form.lock();
                                            // An item of another kind gives null here and is
                                            // ignored.
                                            const auto* ingredient = std::get_if<IngredientViewModel>(&item);
                                            if (held && ingredient) held->addIngredient(*ingredient);
                                          },
                                      .container = &container_});
  // The container has no inset of its own: the field's label keeps clear of its border.
  setMargins(*field, 12);
  searchHolder_->pack_start(*Gtk::make_managed<TarvexContainer>(*field), Gtk::PACK_SHRINK);
  searchHolder_->show_all();
  loading_ = false;
}

// Throws all rows away and builds them from the notifier's current lines, so no row has to be
// matched with an old one. It is called at the start, on a new recipe version and after a change
// of shape.
void UpsertProductIngredientsForm::rebuildLines() {
  // Recorded together with the lines drawn, so a later state with the same version does not
  // rebuild them.
  shownVersion_ = form_->state().recipeVersion;
  clearChildren(*lines_);
  const auto l10n = currentL10n();
  const std::vector<RecipeLine>& lines = form_->lines();
  // With no lines the note is the only child, as the loop below then runs zero times.
  if (lines.empty()) {
    auto* empty = Gtk::make_managed<EmptyInfo>(
        EmptyInfo::Options{.icon = IconCodes::coffee, .text = std::string(l10n->productNoIngredients())});
    empty->set_name("product-recipe-empty");
    lines_->pack_start(*empty, Gtk::PACK_SHRINK);
  }
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const RecipeLine& line = lines[index];
    const std::string id = line.ingredient.id;
    auto* row = Gtk::make_managed<Gtk::Box>(wide_ ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL, 8);
    row->set_name("product-recipe-line-" + id);
    auto* name = Gtk::make_managed<Gtk::Label>(line.ingredient.name);
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    name->get_style_context()->add_class("product-recipe-name");
    auto* unit = Gtk::make_managed<Gtk::Label>(std::string(enumName(line.ingredient.unit)));
    unit->get_style_context()->add_class("product-recipe-unit");
    auto* quantity = Gtk::make_managed<TarvexNumberInput>(
        line.quantity, TarvexNumberInputOptions{.name = "product-recipe-quantity-" + id,
                                                .label = std::string(l10n->sCantidad()),
                                                .leading = unit});
    auto* remove =
        flatIconButton(IconCodes::deleteOutline, "product-recipe-remove-" + id, std::string(l10n->commonDelete()),
                       {.size = 20, .classes = {"product-recipe-remove"}});
    std::weak_ptr<ProductFormNotifier> form = form_;
    // After the click: removing rebuilds the rows, this button among them.
    remove->signal_clicked().connect([form, index] {
      Glib::signal_idle().connect_once([form, index] {
        if (auto held = form.lock()) held->removeLine(index);
      });
    });
    if (wide_) {
      row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
      // The name is ellipsized and could shrink to almost nothing beside the quantity input; this
      // keeps at least 120 pixels for it.
      name->set_size_request(120, -1);
      row->pack_start(*quantity, Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*remove, Gtk::PACK_SHRINK);
    } else {
      row->pack_start(*name, Gtk::PACK_SHRINK);
      // In the narrow shape the quantity and the remove button share a second row, which leaves
      // the full width to the name.
      auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      controls->pack_start(*quantity, Gtk::PACK_EXPAND_WIDGET);
      controls->pack_start(*remove, Gtk::PACK_SHRINK);
      row->pack_start(*controls, Gtk::PACK_SHRINK);
    }
    lines_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  lines_->show_all();
}

}  // namespace tarvex
