// SPDX-License-Identifier: MIT
#include "features/ingredients/ingredients_view.h"

#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "features/common/barcode/barcode_keyboard_listener.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/async_content.h"
#include "features/common/kit/step_failure.h"
#include "features/common/table/export_menu_button.h"
#include "features/common/table/sortable_table_view.h"
#include "features/common/table/table_export_action.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/placeholders.h"
#include "features/ingredients/upsert_ingredient_view.h"
#include "features/common/inventory/inventory_items_grid.h"
#include "features/common/inventory/item_inventory_details_view.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/ingredients/ingredients_search.h"
#include "repositories/ingredients/ingredient_mutations.h"

namespace tarvex {
namespace {

// Shows the ingredients as a searchable grid with export, create, edit, delete and barcode
// scanning. Typing writes the query to a provider keyed by this panel's id; the search provider
// with the same key answers through render(), which picks the loading, error, empty or grid state.
// Export, delete and scan run as coroutines spawned in the panel's scope, and the export reads
// that same search provider, so it covers the listed rows. The subscriptions come last in the
// constructor, because render() needs the grid and its state holder.
int nextIngredientsPanel = 0;

}  // namespace

// The counter is raised before use, so the first panel gets "ingredients-1" and the next
// "ingredients-2". Separate ids give separate provider keys, so a search in one panel does not
// filter another. The container is kept by reference and must outlive the view.
IngredientsView::IngredientsView(ProviderContainer& container, std::shared_ptr<Clock> clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      container_(container),
      instanceId_("ingredients-" + std::to_string(++nextIngredientsPanel)) {
  set_name("ingredients-view");
  const auto l10n = currentL10n();
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  search_ = Gtk::make_managed<Gtk::Entry>();
  search_->set_name("ingredients-search");
  search_->set_placeholder_text(std::string(l10n->sBuscarIngrediente()));
  search_->set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search_->set_icon_from_icon_name("edit-clear-symbolic", Gtk::ENTRY_ICON_SECONDARY);
  search_->set_icon_tooltip_text(std::string(l10n->commonClearSearch()), Gtk::ENTRY_ICON_SECONDARY);
  search_->set_margin_start(16);
  search_->set_margin_end(16);
  search_->set_margin_top(12);
  search_->signal_changed().connect([this] {
    container_.read(ingredientsSearchQueryProvider(instanceId_).notifier())->set(std::string(search_->get_text()));
  });
  // The query is cleared in the provider directly. If the field held text, set_text then fires the
  // changed handler, which writes the same empty query again.
  search_->signal_icon_release().connect([this](Gtk::EntryIconPosition position, const GdkEventButton*) {
    if (position != Gtk::ENTRY_ICON_SECONDARY) return;
    container_.read(ingredientsSearchQueryProvider(instanceId_).notifier())->clear();
    search_->set_text("");
  });
  auto* fieldRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  fieldRow->pack_start(*search_, Gtk::PACK_EXPAND_WIDGET);
  auto* exportButton = makeExportMenuButton("ingredients-export", 20, [this](TableExportFormat format) {
    // scope_ is the last member of the class and so the first destroyed, before the subscriptions
    // and the flag that the coroutine uses.
    scope_.spawn(exportAs(format));
  });
  exportButton->set_valign(Gtk::ALIGN_END);
  exportButton->set_margin_end(16);
  fieldRow->pack_start(*exportButton, Gtk::PACK_SHRINK);
  column->pack_start(*fieldRow, Gtk::PACK_SHRINK);

  ProviderContainer* owner = &container_;
  grid_ = Gtk::make_managed<InventoryItemGrid>(
      container_,
      InventoryItemCardOptions{
          .onTap =
              [this, owner](const InventoryItemViewModel& item) {
                const auto texts = currentL10n();
                // The builder copies the item and the container pointer, so it does not depend on
                // the reference passed to this callback.
                showAppDialog(*this, std::string(texts->sInformacionDelIngrediente()),
                              [owner, item] { return Gtk::make_managed<ItemInventoryDetailsView>(*owner, item); },
                              std::string(texts->sResumenDelIngredienteEstadisticasYDetalles()));
              },
          .onDelete = [this](const InventoryItemViewModel& item) { scope_.spawn(deleteIngredient(itemId(item))); },
          .onEdit =
              [this, owner](const InventoryItemViewModel& item) {
                // The grid's items are a variant shared with other kinds of inventory item; the
                // editor opens only for the ingredient alternative.
                if (const auto* ingredient = std::get_if<IngredientViewModel>(&item)) {
                  showUpsertIngredientView(*this, *owner, UpsertIngredientParam::fromIngredientViewModel(*ingredient));
                }
              },
          .onlyLowStockChip = false,
          .tooltip = std::string(l10n->sTocaParaVerInformacionDelIngrediente())});
  states_ = Gtk::make_managed<AsyncContent>(
      *grid_, AsyncContent::Options{.name = "ingredients", .errorTitle = std::string(l10n->sErrorAlBuscarIngredientes())});
  column->pack_start(*states_, Gtk::PACK_EXPAND_WIDGET);

  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*column);
  addCornerButton(*overlay, IconCodes::add, std::string(l10n->sNuevoIngrediente()), "ingredients_create",
                  [this] { showUpsertIngredientView(*this, container_); });
  auto* scanner = Gtk::make_managed<BarcodeKeyboardListener>(*overlay, clock, [this](const std::string& code) {
    scope_.spawn(openIngredientForScannedCode(*this, container_, code));
  });
  scanner->set_name("ingredients-barcode");
  pack_start(*scanner, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // The callback is empty because a changed query reaches the view as new results from the search
  // provider below; only the subscription itself is wanted here.
  query_ = container_.listen(ingredientsSearchQueryProvider(instanceId_), [](const std::string&) {});
  list_ = container_.listen(
      ingredientsSearchProvider(instanceId_),
      [this](const AsyncValue<std::vector<IngredientViewModel>>& ingredients) { render(ingredients); }, {}, true);
}

IngredientsView::~IngredientsView() = default;

void IngredientsView::render(const AsyncValue<std::vector<IngredientViewModel>>& ingredients) {
  const auto l10n = currentL10n();
  // Loading is tested first and errors second, so value() is read only when neither applies.
  if (ingredients.isLoading()) {
    states_->showLoading();
    return;
  }
  if (ingredients.hasError()) {
    states_->showError(ingredients.error());
    return;
  }
  if (ingredients.value().empty()) {
    const std::string query = container_.read(ingredientsSearchQueryProvider(instanceId_));
    EmptyInfo::Options notice{.icon = IconCodes::searchOff, .text = std::string(l10n->sNoSeEncontraronIngredientes())};
    // The create action is offered only when there is a query to carry into the form. The query is
    // captured by value, since the action runs after this local is gone.
    if (!query.empty()) {
      notice.actionLabel = "Crear ingrediente";
      notice.onAction = [this, query] { showUpsertIngredientView(*this, container_, std::nullopt, query); };
    }
    states_->showEmpty(*Gtk::make_managed<EmptyInfo>(notice));
    return;
  }
  // The rows are replaced before the grid is shown, so the switch from another state does not
  // reveal the previous rows.
  grid_->setItems(std::vector<InventoryItemViewModel>(ingredients.value().begin(), ingredients.value().end()));
  states_->showContent();
}

// The list as shown: the panel's query applied, newest first.
Task<void> IngredientsView::exportAs(TableExportFormat format) {
  // A second request during a running export is dropped. Nothing suspends between the test and the
  // assignment, so two requests cannot both pass.
  if (exporting_) co_return;
  exporting_ = true;
  WidgetLiveness liveness(*this);
  try {
    auto current = firstResult(container_, ingredientsSearchProvider(instanceId_));
    const std::vector<IngredientViewModel> listed = co_await std::move(current);
    const auto l10n = currentL10n();
    auto saving = exportTableAs(container_, *this, format,
                                TableExportNames{.fileName = "ingredientes",
                                                 .title = std::string(l10n->productIngredients()),
                                                 .subtitle = std::nullopt,
                                                 .auditEntity = "ingredient"},
                                ingredientsExportTable(listed));
    co_await std::move(saving);
  } catch (...) {
    // Receives the liveness and not the view, which may have been destroyed during one of the
    // waits.
    showStepFailure(liveness);
  }
  // Reached after success and failure alike, so a failed export does not block the next one. The
  // flag is a member, so it is written only while the view still exists.
  if (liveness.mounted() != nullptr) exporting_ = false;
}

// A refusal (a recipe uses it) has already been published by the mutation.
Task<void> IngredientsView::deleteIngredient(std::string id) {
  try {
    // The id is a by-value parameter, so it lives in the coroutine's frame and does not depend on
    // the card that was pressed.
    auto removing = firstResult(container_, deleteIngredientProvider(std::move(id)));
    co_await std::move(removing);
  } catch (const OperationCancelled&) {
    // Cancellation is passed on so that the task ends as cancelled; the handler below would
    // otherwise make it look finished.
    throw;
  } catch (...) {
  }
}

}  // namespace tarvex
