// SPDX-License-Identifier: MIT
#include "features/mermas/merma_form_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <cstdio>
#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/trim.h"
#include "data/enums/enum_support.h"
#include "data/providers/auth_provider.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/forms/enum_combo_box.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/form_dialog.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/common/dialogs/reasoned_delete_dialog.h"
#include "presentation/forms/reason_field.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/formatting/unit_symbol.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/mermas/mermas_filter.h"
#include "network/sync/command_result.h"
#include "presentation/stocks/stocks_providers.h"
#include "presentation/stocks/open_turn_id.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {
namespace {

// Lets the user record a merma, edit one or delete one after giving a reason. showMermaFormDialog
// puts a MermaFormBody into a guarded dialog that shares the body's dirty tracker and footer. The
// body watches the stock list of the chosen kind, hands a copy of it to a search dialog and takes
// the chosen item back through a callback. Submitting validates first, then spawns a coroutine
// that updates or creates through the repository. Success resets the tracker before closing the
// dialog with true, while a failed write leaves the form open with its buttons enabled again.
const ComponentCss mermaFormCss("merma_form_dialog", R"(
.merma-field-label { color: @on_surface_variant; font-size: 12px; }
.merma-selector { border: 1px solid @outline_variant; border-radius: 8px; padding: 8px 12px; }
.merma-selector-hint { color: @on_surface_variant; }
)");

// Order in which the reason box offers its choices; the first one is also the default of a new
// record.
constexpr MermaReason kMermaReasons[] = {MermaReason::damaged, MermaReason::expired,     MermaReason::theft,
                                         MermaReason::spoilage, MermaReason::measurement, MermaReason::transfer,
                                         MermaReason::other};

/// One item a selector offers: id, name and unit symbol.
struct SelectableItem {
  std::string id;
  std::string name;
  // Fixed "u" for products, the unit's symbol for ingredients; shown in front of the quantity once
  // the item is chosen.
  std::string unit;
};

Gtk::Label* mermaFieldLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class("merma-field-label");
  return label;
}

/// The search dialog of the selector over the list as it stood when tapped.
void showItemSearch(Gtk::Widget& context, const std::string& kindLabel, std::optional<std::vector<SelectableItem>> items,
                    std::exception_ptr failure, std::function<void(const SelectableItem&)> onChosen) {
  const auto l10n = currentL10n();
  // The builder and its handlers capture by value, so nothing in the dialog refers to this call's
  // locals or to the form's own list.
  auto ignored = showResponsiveDialog<bool>(
      context, l10n->sSeleccionarArg0(kindLabel),
      [items, failure, onChosen](const DialogHandle<bool>& dialog) -> Gtk::Widget* {
        const auto texts = currentL10n();
        auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
        body->set_name("merma-item-search");
        auto* search = Gtk::make_managed<Gtk::Entry>();
        search->set_name("merma-item-search-text");
        search->set_placeholder_text(std::string(texts->sBuscar()));
        body->pack_start(*search, Gtk::PACK_SHRINK);
        auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroller->set_size_request(-1, 400);
        scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
        scroller->add(*list);
        body->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
        // Rebuilds the whole result list for a search text. It holds its own copies of the list,
        // the failure and the callback, because the entry's change handler keeps using it after
        // the builder has returned.
        auto fill = [list, items, failure, onChosen, dialog](const std::string& text) {
          clearChildren(*list);
          const auto words = currentL10n();
          // A failure wins over items, since both can be set when a reload failed but an earlier
          // value is still there. Missing items mean still loading, which differs from a loaded
          // but empty list.
          if (failure) {
            list->pack_start(*Gtk::make_managed<Gtk::Label>(friendlyErrorMessage(*words, failure)), Gtk::PACK_SHRINK);
          } else if (!items) {
            auto* spinner = runningSpinner();
            list->pack_start(*spinner, Gtk::PACK_SHRINK);
          } else {
            // Both sides are lower-cased, so "TOM" becomes "tom" and finds "Tomate". An empty text
            // is found at position 0 of any name and therefore lists all items.
            const std::string needle = TextNormalizer::lowerCase(text);
            bool any = false;
            for (const SelectableItem& item : *items) {
              if (TextNormalizer::lowerCase(item.name).find(needle) == std::string::npos) continue;
              any = true;
              auto* entry = Gtk::make_managed<Gtk::Button>(item.name);
              entry->set_name("merma-item-" + item.id);
              entry->set_relief(Gtk::RELIEF_NONE);
              // Captures a copy of the item, as the loop variable is a reference. The search
              // dialog closes before the form hears of the choice.
              entry->signal_clicked().connect([item, onChosen, dialog] {
                dialog.close();
                onChosen(item);
              });
              list->pack_start(*entry, Gtk::PACK_SHRINK);
            }
            if (!any) list->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(words->commonNoResults())), Gtk::PACK_SHRINK);
          }
          list->show_all();
        };
        // Fills the list once by hand, because the change signal fires only when the text is
        // edited.
        fill("");
        search->signal_changed().connect([search, fill] { fill(search->get_text()); });
        return body;
      },
      std::string(l10n->sBuscaYSeleccionaElArticulo()), {}, DialogSize::medium);
}

// Formats with two decimals, so 2.5 gives "2.50" and 3 gives "3.00". snprintf takes the decimal
// separator from the process's numeric locale and cuts the text at 63 characters.
std::string twoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Content of the form dialog and owner of its state. Quantity, description and correction are form
// controls; kind, item and reason are plain fields, so changing them has to mark the tracker by
// hand. The footer is built here but not packed here, as the dialog places it.
class MermaFormBody : public Gtk::Box {
 public:
  MermaFormBody(ProviderContainer& container, std::optional<Merma> record, DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 14), container_(container), record_(std::move(record)),
        dialog_(std::move(dialog)) {
    set_name("merma-form");
    const auto l10n = currentL10n();
    // Seeds the fields outside the form group from the record. The item's name is not among them;
    // loadItem fetches it later.
    if (record_) {
      kind_ = record_->entityType;
      itemId_ = record_->entityId;
      reason_ = record_->reason;
    }
    // The negated comparison rejects NaN along with zero and negatives: 0 and an empty field yield
    // the error key "positive", 0.01 passes. The quantity input maps that key to its message.
    quantity_ = std::make_shared<FormControl<double>>(
        record_ ? std::optional(record_->quantity) : std::nullopt,
        std::vector<FormValidator<double>>{[](const std::optional<double>& value) -> std::optional<std::string> {
          if (!value || !(*value > 0)) return std::string("positive");
          return std::nullopt;
        }});
    description_ = std::make_shared<FormControl<std::string>>(record_ ? record_->description.value_or("") : "");
    // Created for new records too, but joined to the group and shown only when editing, so submit
    // must not consult its validity without a record.
    correction_ = std::make_shared<FormControl<std::string>>(
        std::string(), std::vector<FormValidator<std::string>>{reasonFieldValidator()});
    form_ = std::make_shared<FormGroup>();
    form_->add("quantity", quantity_);
    form_->add("description", description_);
    if (record_) form_->add("correction", correction_);
    // Made after the controls have joined the group, so that the tracker is given the complete
    // form.
    tracker_ = DirtyTracker::forForm(form_);

    kinds_ = Gtk::make_managed<Gtk::ComboBoxText>();
    kinds_->set_name("merma-form-kind");
    kinds_->append("product", stockEntityTypeLabel(*l10n, StockEntityType::product));
    kinds_->append("ingredient", stockEntityTypeLabel(*l10n, StockEntityType::ingredient));
    // The ids appended above must equal the enum names, because this line selects by name and the
    // change handler parses the id back by name.
    kinds_->set_active_id(std::string(enumName(kind_)));
    // Connected after the initial selection; otherwise that selection would run chooseKind, which
    // clears a record's item and marks an untouched form as changed.
    kinds_->signal_changed().connect([this] {
      if (const auto kind = enumByName<StockEntityType>(std::string(kinds_->get_active_id()))) chooseKind(*kind);
    });
    pack_start(*mermaFieldLabel(std::string(l10n->sTipoDeArticulo())), Gtk::PACK_SHRINK);
    pack_start(*kinds_, Gtk::PACK_SHRINK);

    // Fixed slot between kind and reason. renderSelector replaces what is inside it, so the row
    // keeps its place in the form.
    selectorHost_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    pack_start(*selectorHost_, Gtk::PACK_SHRINK);

    // The reason is not a form control, so the callback stores it and marks the tracker itself.
    reasons_ = enumComboBox<MermaReason>("merma-form-reason", kMermaReasons, reason_, [this](MermaReason reason) {
      reason_ = reason;
      tracker_->mark();
    });
    pack_start(*mermaFieldLabel(std::string(l10n->sRazon2())), Gtk::PACK_SHRINK);
    pack_start(*reasons_, Gtk::PACK_SHRINK);

    // Created before the quantity input, which takes it as its leading widget. It stays empty
    // until an item is loaded or chosen.
    unitLabel_ = Gtk::make_managed<Gtk::Label>();
    unitLabel_->set_name("merma-form-unit");
    auto* quantityInput = Gtk::make_managed<TarvexNumberInput>(
                   quantity_, TarvexNumberInputOptions{
                                  .name = "merma-form-quantity",
                                  .label = std::string(l10n->sCantidad2()),
                                  .leading = unitLabel_,
                                  .buttonsEnabled = false,
                                  .messages = ValidationMessages{{"positive", [] {
                                                                    return std::string(
                                                                        currentL10n()->sLaCantidadDebeSerMayorA0());
                                                                  }}}});
    // A record's quantity reads with exactly two decimals.
    if (record_) quantityInput->entry().set_text(twoDecimals(record_->quantity));
    pack_start(*quantityInput, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   description_, TarvexTextInputOptions{.name = "merma-form-description",
                                                        .label = std::string(l10n->sDescripcionOpcional()),
                                                        .lines = 2}),
               Gtk::PACK_SHRINK);
    if (record_) {
      auto* correctionInput = Gtk::make_managed<TarvexTextInput>(
          correction_, TarvexTextInputOptions{.name = "merma-form-correction",
                                              .label = "Motivo de la corrección",
                                              .messages = reasonFieldMessages()});
      // entry() can be null, so the length limit is set only where there is an entry to carry it.
      if (correctionInput->entry() != nullptr) correctionInput->entry()->set_max_length(kReasonFieldMaxCharacters);
      pack_start(*correctionInput, Gtk::PACK_SHRINK);
    }
    // Has to exist before renderFooter fills it below; the dialog receives it through footer().
    footer_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    watchStock();
    // When editing, this first pass still shows the hint, as the item's name is not known yet.
    // loadItem renders the row again once it has the name.
    renderSelector();
    renderFooter();
    if (record_) scope_.spawn(loadItem());
  }

  // The same box for the form's whole life: renderFooter swaps its children, so the dialog can
  // hold on to this reference.
  Gtk::Widget& footer() { return *footer_; }
  std::shared_ptr<DirtyTracker> tracker() const { return tracker_; }

 private:
  // Points the subscription at the stock list of the current kind. The old one is cancelled and
  // its results dropped first, so products cannot turn up in a search for ingredients or the other
  // way round. Updates change the fields alone; a search dialog that is already open keeps its
  // copy.
  void watchStock() {
    stock_.cancelAll();
    items_.reset();
    failure_ = nullptr;
    if (kind_ == StockEntityType::product) {
      stock_ += container_.listen(
          filteredStockProductsProvider,
          [this](const AsyncValue<std::vector<ProductViewModel>>& products) {
            // Failure and items are set independently: an update with both an error and a value
            // keeps both, and the search then shows the error.
            failure_ = products.hasError() ? products.error() : nullptr;
            // Without a value the list goes back to "not loaded", not to an empty vector, so the
            // search shows a spinner or the error and not "no results".
            if (!products.hasValue()) return items_.reset();
            std::vector<SelectableItem> items;
            for (const ProductViewModel& p : products.value()) items.push_back({p.id, p.name, "u"});
            items_ = std::move(items);
          },
          {}, true);
    } else {
      // Same handling as for products, except that the unit comes from the ingredient itself.
      stock_ += container_.listen(
          filteredStockIngredientsProvider,
          [this](const AsyncValue<std::vector<IngredientViewModel>>& ingredients) {
            failure_ = ingredients.hasError() ? ingredients.error() : nullptr;
            if (!ingredients.hasValue()) return items_.reset();
            std::vector<SelectableItem> items;
            for (const IngredientViewModel& i : ingredients.value()) items.push_back({i.id, i.name, unitSymbol(i.unit)});
            items_ = std::move(items);
          },
          {}, true);
    }
  }

  // Looks up the recorded item's name and unit by id in the repository, because the watched stock
  // list may not have arrived when the form opens.
  Task<void> loadItem() {
    // Taken before the first suspension, so that the check after the reads can tell whether the
    // form still exists.
    WidgetLiveness liveness(*this);
    std::optional<std::string> name;
    std::string unit;
    if (record_->entityType == StockEntityType::product) {
      auto reading = container_.read(productRepositoryProvider)->getById(record_->entityId);
      if (auto product = co_await std::move(reading)) {
        name = product->name;
        unit = "u";
      }
    } else {
      auto reading = container_.read(ingredientRepositoryProvider)->getById(record_->entityId);
      if (auto ingredient = co_await std::move(reading)) {
        name = ingredient->name;
        unit = unitSymbol(ingredient->unit);
      }
    }
    // An item that is not found leaves the hint in place, while itemId_ keeps the record's id, so
    // the other fields can still be saved against it.
    if (!liveness.alive() || !name) co_return;
    itemName_ = name;
    unitLabel_->set_text(unit);
    renderSelector();
  }

  // Switches between products and ingredients. An id means something only together with its kind,
  // so the chosen item is dropped and submit refuses until another is picked. The kind is set
  // first because watchStock and renderSelector both read it.
  void chooseKind(StockEntityType kind) {
    kind_ = kind;
    itemId_.reset();
    itemName_.reset();
    tracker_->mark();
    watchStock();
    renderSelector();
  }

  std::string kindLabel() const { return stockEntityTypeLabel(*currentL10n(), kind_); }

  // Rebuilds the label and the button from kind_ and itemName_. Nothing in the row updates itself,
  // so code that changes either field has to call this afterwards.
  void renderSelector() {
    clearChildren(*selectorHost_);
    selectorHost_->pack_start(*mermaFieldLabel(kindLabel() + " *"), Gtk::PACK_SHRINK);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    content->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::search, 18), Gtk::PACK_SHRINK);
    // Without a name the button shows a prompt built from the lower-cased kind label, and the hint
    // style is added further down.
    auto* text = Gtk::make_managed<Gtk::Label>(
        itemName_ ? *itemName_ : currentL10n()->sSeleccionarArg0(TextNormalizer::lowerCase(kindLabel())));
    text->set_name("merma-form-item-text");
    text->set_xalign(0);
    if (!itemName_) text->get_style_context()->add_class("merma-selector-hint");
    content->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    auto* selector = Gtk::make_managed<Gtk::Button>();
    selector->set_name("merma-form-item");
    selector->add(*content);
    selector->get_style_context()->add_class("merma-selector");
    selector->signal_clicked().connect([this] {
      // Passes the list and failure as they are at the click. The body is the dialog's context,
      // not this button, because choosing an item renders the row again and removes the button.
      // The guard drops a choice that arrives after the form is gone.
      showItemSearch(*this, kindLabel(), items_, failure_, whileAlive(*this, [this](const SelectableItem& item) {
                       itemId_ = item.id;
                       itemName_ = item.name;
                       unitLabel_->set_text(item.unit);
                       tracker_->mark();
                       renderSelector();
                     }));
    });
    selectorHost_->pack_start(*selector, Gtk::PACK_SHRINK);
    selectorHost_->show_all();
  }

  // Reads the user at the moment of the call; nobody signed in counts as not an administrator. A
  // role change reaches the footer at its next rendering.
  bool administrator() const {
    const std::optional<UserViewModel> user = container_.read(authProvider);
    return user && user->role == UserRole::admin;
  }

  // Rebuilds the buttons from saving_ and the user's role. Delete appears only for an existing
  // record opened by an administrator, and all buttons are disabled while a save runs.
  void renderFooter() {
    clearChildren(*footer_);
    const auto l10n = currentL10n();
    std::vector<TarvexDialogAction> actions;
    if (record_ && administrator()) {
      actions.push_back({.label = std::string(l10n->commonDelete()),
                         .onPressed = [this] { remove(); },
                         .kind = TarvexDialogActionKind::destructive,
                         .icon = IconCodes::deleteOutline,
                         .disabled = saving_,
                         .name = "merma-form-delete"});
    }
    // Closes without a value, unlike saving and deleting, which close with true.
    TarvexDialogAction cancel = cancelDialogAction([dialog = dialog_] { dialog.close(); }, "merma-form-cancel");
    cancel.disabled = saving_;
    actions.push_back(cancel);
    actions.push_back({.label = std::string(l10n->commonSave()),
                       .onPressed = [this] { submit(); },
                       .kind = TarvexDialogActionKind::primary,
                       .icon = IconCodes::save,
                       .loading = saving_,
                       .disabled = saving_,
                       .name = "merma-form-save"});
    footer_->pack_start(*makeDialogFooter(std::move(actions)), Gtk::PACK_SHRINK);
    footer_->show_all();
  }

  // The flag changes at once, so the checks in submit and remove hold immediately. The buttons are
  // redrawn when the main loop is idle, because submit runs inside the click of the save button
  // and redrawing there would remove that button during its own signal. The guard covers a form
  // that is gone by then.
  void setSaving(bool saving) {
    saving_ = saving;
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { renderFooter(); }));
  }

  // Checks the input, then the item, then the user and role, and starts the save only if all pass.
  // An early return leaves saving_ false, so the user can correct the form and try again.
  void submit() {
    if (saving_) return;
    const auto l10n = currentL10n();
    form_->markAllAsTouched();
    // Stops here on an empty or non-positive quantity, which is what allows the value to be
    // dereferenced below without another check.
    if (!quantity_->valid() || (record_ && !correction_->valid())) return;
    if (!itemId_) {
      showTarvexSnackbar(*this, std::string(l10n->sSeleccionaUnProductoOIngrediente()), SnackbarVariant::error);
      return;
    }
    const double quantity = *quantity_->value();
    const std::optional<UserViewModel> user = container_.read(authProvider);
    if (!user) {
      showTarvexSnackbar(*this, std::string(l10n->sNoHayUsuarioAutenticado()), SnackbarVariant::error);
      return;
    }
    // The role restricts editing alone; any signed-in user can record a new merma.
    if (record_ && user->role != UserRole::admin) {
      showTarvexSnackbar(*this, std::string(l10n->sSoloAdministradoresYGerentesPuedenEditarMermas()),
                         SnackbarVariant::error);
      return;
    }
    // Becomes an empty string for a new record, where the create path does not use it.
    const std::string correction = trimmedChangeReason(correction_->value().value_or("")).value_or("");
    // An empty field is passed on as no description at all; other text is trimmed, so " roto " is
    // sent as "roto".
    std::optional<std::string> description;
    const std::string typed = description_->value().value_or("");
    if (!typed.empty()) description = trimWhiteSpace(typed);
    // Set before the task starts, so a second click finds saving_ true and returns without writing
    // twice.
    setSaving(true);
    scope_.spawn(save(user->id, quantity, std::move(description), correction));
  }

  // Writes the form and reports the outcome. The parameters are taken by value because the
  // coroutine goes on after submit has returned. Exceptions from the reads and writes end in one
  // handler, after which the form becomes usable again.
  Task<void> save(std::string userId, double quantity, std::optional<std::string> description,
                  std::string correction) {
    WidgetLiveness liveness(*this);
    const bool editing = record_.has_value();
    try {
      auto repository = container_.read(mermaRepositoryProvider);
      if (editing) {
        // Works on a copy, so fields the form does not edit keep their values and record_ stays as
        // it was if the update fails and the user tries again.
        Merma changed = *record_;
        changed.entityType = kind_;
        changed.entityId = *itemId_;
        changed.reason = reason_;
        changed.quantity = quantity;
        changed.description = std::move(description);
        auto writing = repository->update(std::move(changed), std::move(correction));
        // A failed command result comes back as a value; turning it into an exception sends it to
        // the same handler as a thrown error.
        throwIfFailed(co_await std::move(writing));
      } else {
        // The turn is looked up at the time of saving and may be absent, in which case the merma
        // is created without one.
        auto turnReading = openWorkingTurnId(container_);
        std::optional<std::string> turnId = co_await std::move(turnReading);
        auto writing = repository->createMerma(kind_, *itemId_, reason_, quantity, std::move(userId),
                                               std::move(description), std::move(turnId));
        co_await std::move(writing);
      }
      // The form may have gone while the write was running; the write stands, but there is no form
      // left to close.
      if (Gtk::Widget* mounted = liveness.mounted()) {
        const auto l10n = currentL10n();
        // Reset before closing, so the guarded dialog does not take the saved input for unsaved
        // changes.
        tracker_->reset();
        showTarvexSnackbar(*mounted,
                           std::string(editing ? l10n->sMermaActualizadaExitosamente()
                                               : l10n->sMermaRegistradaExitosamente()),
                           SnackbarVariant::success);
        dialog_.close(true);
        // Skips the re-enabling below: the buttons stay disabled while the dialog goes away.
        co_return;
      }
    } catch (...) {
      // Receives no exception as an argument, so it has to be called inside the handler, where the
      // current one can still be reached.
      showStepFailure(liveness);
    }
    if (liveness.alive()) setSaving(false);
  }

  // Leaves the deletion to the confirmation dialog and closes the form once it has succeeded. The
  // callback captures a liveness handle, the tracker and the dialog, not this, since the
  // confirmation may finish after the form is gone.
  void remove() {
    if (saving_ || !record_) return;
    WidgetLiveness form(*this);
    confirmDeleteMerma(*this, container_, record_->id, [form, tracker = tracker_, dialog = dialog_] {
      if (!form.alive()) return;
      tracker->reset();
      dialog.close(true);
    });
  }

  // Held by reference, so the container must outlive the form.
  ProviderContainer& container_;
  // Empty for a new merma. Its presence decides between update and create, and whether correction
  // and delete are offered.
  std::optional<Merma> record_;
  DialogHandle<bool> dialog_;
  StockEntityType kind_ = StockEntityType::product;
  // Belongs to kind_ and is cleared with it. It can be set while itemName_ is still empty, namely
  // until loadItem has finished.
  std::optional<std::string> itemId_;
  std::optional<std::string> itemName_;
  MermaReason reason_ = MermaReason::damaged;
  std::shared_ptr<FormControl<double>> quantity_;
  std::shared_ptr<FormControl<std::string>> description_;
  std::shared_ptr<FormControl<std::string>> correction_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  // Empty optional: no value yet. Empty vector: loaded, but nothing to offer.
  std::optional<std::vector<SelectableItem>> items_;
  std::exception_ptr failure_;
  Gtk::ComboBoxText* kinds_ = nullptr;
  Gtk::ComboBoxText* reasons_ = nullptr;
  Gtk::Box* selectorHost_ = nullptr;
  Gtk::Label* unitLabel_ = nullptr;
  Gtk::Box* footer_ = nullptr;
  // True from a passed submit until the write has failed; after a success it stays true, as the
  // dialog closes.
  bool saving_ = false;
  SubscriptionBag stock_;
  // Declared last and so destroyed first, before the fields that the spawned tasks use.
  AsyncScope scope_;
};

// A free coroutine that owns its arguments: the shared pointer keeps the repository alive until
// the deletion ends, even if the form goes away. A failed result is thrown on to the delete
// dialog.
Task<void> deleteMermaChecked(std::shared_ptr<MermaRepository> mermas, std::string id, std::string reason) {
  auto deleting = mermas->deleteById(std::move(id), std::move(reason));
  throwIfFailed(co_await std::move(deleting));
}

}  // namespace

// Asks for a reason, deletes the merma and reports success. It does not depend on the form, so
// other screens can call it with their own onDeleted, which may be empty.
void confirmDeleteMerma(Gtk::Widget& context, ProviderContainer& container, std::string id,
                        std::function<void()> onDeleted) {
  const auto l10n = currentL10n();
  // Captured as a pointer and used when the user confirms, so the container has to live at least
  // as long as the dialog.
  ProviderContainer* owner = &container;
  WidgetLiveness liveness(context);
  showReasonedDeleteDialog(
      context, ReasonedDeleteOptions{
                   .title = std::string(l10n->sEliminarMerma()),
                   .message = std::string(l10n->sEliminarEstaMermaElStockSeraRestaurado()),
                   .remove = [owner, id](std::string reason) {
                     // The id is copied into the call and not moved, so a further attempt from the
                     // same dialog still has it.
                     return deleteMermaChecked(owner->read(mermaRepositoryProvider), id, std::move(reason));
                   },
                   .onDeleted = [liveness, onDeleted] {
                     Gtk::Widget* mounted = liveness.mounted();
                     if (onDeleted) onDeleted();
                     if (mounted != nullptr) {
                       showTarvexSnackbar(*mounted, std::string(currentL10n()->sMermaEliminadaExitosamente()),
                                          SnackbarVariant::success);
                     }
                   }});
}

void showMermaFormDialog(Gtk::Widget& context, ProviderContainer& container, std::optional<Merma> record) {
  const auto l10n = currentL10n();
  // Chosen before the builder below moves the record away.
  const std::string title(record ? l10n->sEditarMerma() : l10n->sNuevaMerma2());
  // The builder captures by reference and moves the record out, so it relies on being run once,
  // before this function returns.
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<MermaFormBody>(container, std::move(record), handle);
    return makeGuardedFormDialog(*body, body->tracker(), &body->footer(), title, std::nullopt);
  });
}

}  // namespace tarvex
