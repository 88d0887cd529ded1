// SPDX-License-Identifier: MIT
#include "features/purchases/purchase_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <memory>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"
#include "core/utils/trim.h"
#include "data/providers/auth_provider.h"
#include "features/common/currency/currency_text.h"
#include "features/common/dialogs/show_dialog.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/kit/step_failure.h"
#include "features/common/forms/entry_text_source.h"
#include "features/common/forms/tarvex_number_input.h"
#include "features/common/forms/tarvex_text_input.h"
#include "features/common/forms/unsaved_changes_guard.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/kit/clear_children.h"
#include "features/common/layout/buttons.h"
#include "features/common/layout/containers.h"
#include "features/common/layout/placeholders.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/theme/component_css.h"
#include "features/common/inventory/inventory_item_search_field.h"
#include "presentation/forms/reason_field.h"
#include "presentation/forms/dirty_tracker.h"
#include "presentation/forms/form_group.h"
#include "presentation/formatting/unit_symbol.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/purchases/purchase_draft.h"
#include "presentation/stocks/open_turn_id.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/purchases/purchase_repository_provider.h"

namespace tarvex {
namespace {

// Assembles a purchase line by line and writes it through the purchase repository, as a new record
// or as a correction of a stored one. The body first loads products and ingredients, then swaps a
// spinner for the add area; picking a candidate fills in its price, and adding it turns the fields
// into a draft in lines_. Each change to lines_ is followed by a redraw of the list and the
// footer. Submitting checks the input at once, then saves in a coroutine that closes the dialog on
// success or re-enables saving after a failure. The unsaved-changes guard asks the body for its
// tracker, which is handed out only after loading.
const ComponentCss purchaseDialogCss("purchase_dialog", R"(
.purchase-heading { font-weight: 700; color: @on_surface; }
.purchase-line { border-bottom: 1px solid @outline_variant; padding: 6px 0; }
.purchase-line-name { font-weight: 600; color: @on_surface; }
.purchase-line-detail { color: @on_surface_variant; font-size: 12px; }
.purchase-line-remove, .purchase-line-remove .tarvex-icon { color: @error; }
.purchase-add-disabled { opacity: 0.4; }
.purchase-total-label { font-weight: 700; }
)");

// The generic lambda needs every alternative of the view model to have an id member; an
// alternative without one stops the build here. The name and price helpers below work the same
// way.
std::string purchaseCandidateId(const InventoryItemViewModel& item) {
  return std::visit([](const auto& i) { return i.id; }, item);
}
std::string purchaseCandidateName(const InventoryItemViewModel& item) {
  return std::visit([](const auto& i) { return i.name; }, item);
}
double purchaseCandidatePrice(const InventoryItemViewModel& item) {
  return std::visit([](const auto& i) { return i.unitaryPriceBuy; }, item);
}

// Returns the key "positive" on failure, which the inputs in buildAddArea() map to their own
// localized texts. A missing value fails, 0 fails and 0.01 passes; writing the test as !(value >
// 0) makes NaN fail too.
FormValidator<double> purchaseFieldPositive() {
  return [](const std::optional<double>& value) -> std::optional<std::string> {
    if (!value || !(*value > 0)) return std::string("positive");
    return std::nullopt;
  };
}

// The form's content and state. Its raw widget pointers are managed by GTK and belong to the
// containers they are packed in, so rebuilding a container invalidates pointers to what it held.
// The footer is built here but is not packed into this box: the dialog frame receives it
// separately through footer().
class PurchaseDialogBody : public Gtk::Box {
 public:
  PurchaseDialogBody(ProviderContainer& container, std::optional<PurchaseCorrection> correction,
                     DialogHandle<bool> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
        container_(container),
        correction_(std::move(correction)),
        dialog_(std::move(dialog)) {
    set_name("purchase-dialog");
    const auto l10n = currentL10n();
    notes_ = std::make_shared<FormControl<std::string>>(std::string());
    // Reads the member because the constructor parameter has already been moved from. A new
    // purchase shows no reason input, so its control carries no validator that the user would have
    // no way to satisfy.
    reason_ = std::make_shared<FormControl<std::string>>(
        std::string(), correction_ ? std::vector<FormValidator<std::string>>{reasonFieldValidator()}
                                   : std::vector<FormValidator<std::string>>{});
    // Quantity starts at 1 and price starts empty, so the price is invalid until an item is picked
    // or a price typed. addItem() restores the same two values.
    quantity_ = std::make_shared<FormControl<double>>(1.0, std::vector{purchaseFieldPositive()});
    price_ = std::make_shared<FormControl<double>>(std::nullopt, std::vector{purchaseFieldPositive()});
    form_ = std::make_shared<FormGroup>();
    form_->add("notes", notes_);
    form_->add("reason", reason_);
    form_->add("quantity", quantity_);
    form_->add("price", price_);

    addArea_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* spinner = runningSpinner("purchase-candidates-loading", 48, 48);
    addArea_->pack_start(*spinner, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<TarvexContainer>(*addArea_), Gtk::PACK_SHRINK);

    linesArea_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    pack_start(*linesArea_, Gtk::PACK_SHRINK);

    pack_start(*Gtk::make_managed<TarvexTextInput>(
                   notes_, TarvexTextInputOptions{.name = "purchase-notes",
                                                  .label = std::string(l10n->sNotasOpcional()),
                                                  .hint = std::string(l10n->sComentariosSobreLaCompra()),
                                                  .lines = 2}),
               Gtk::PACK_SHRINK);
    if (correction_) {
      auto* reasonInput = Gtk::make_managed<TarvexTextInput>(
          reason_, TarvexTextInputOptions{
                       .name = "purchase-reason", .label = "Motivo de la corrección", .messages = reasonFieldMessages()});
      if (reasonInput->entry() != nullptr) reasonInput->entry()->set_max_length(kReasonFieldMaxCharacters);
      pack_start(*reasonInput, Gtk::PACK_SHRINK);
    }
    // Must exist before renderFooter(), which clears and refills it. A correction's stored lines
    // are not in lines_ yet, so saving stays disabled until load() draws the footer again.
    footer_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    renderLines();
    renderFooter();
    // Comes last because load() refills addArea_, linesArea_ and footer_, which all have to be
    // built by then.
    scope_.spawn(load());
  }

  Gtk::Widget& footer() { return *footer_; }
  // Null until load() has finished; the guard takes that as nothing to lose, so closing during
  // loading asks no question.
  std::shared_ptr<DirtyTracker> trackerIfReady() const { return ready_ ? tracker_ : nullptr; }

 private:
  // Reads ingredients, then products, one after the other. Nothing of the add area exists until
  // both have arrived, so code that can run earlier has to expect null search_, unit_, priceInput_
  // and add_.
  Task<void> load() {
    WidgetLiveness liveness(*this);
    auto ingredientsReading = container_.read(ingredientRepositoryProvider)->getAll();
    std::vector<Ingredient> ingredients = co_await std::move(ingredientsReading);
    auto productsReading = container_.read(productRepositoryProvider)->getAll();
    std::vector<Product> products = co_await std::move(productsReading);
    // The dialog may have been closed while the reads were pending. There is no further suspension
    // below, so this one check covers the rest of the method.
    if (!liveness.alive()) co_return;
    std::vector<InventoryItemViewModel> candidates;
    candidates.reserve(products.size() + ingredients.size());
    for (const Product& product : products) candidates.emplace_back(ProductViewModel::fromEntity(product, false));
    for (const Ingredient& ingredient : ingredients) {
      candidates.emplace_back(IngredientViewModel::fromIngredient(ingredient, false));
    }
    buildAddArea(std::move(candidates));
    // buildAddArea() has run by now, and the tracker does not exist yet, so filling in the stored
    // lines and notes does not count as an edit by the user.
    if (correction_) {
      lines_ = draftsOfStoredItems(*currentL10n(), correction_->items, correction_->names);
      notes_->setValue(correction_->purchase.notes.value_or(""));
      renderLines();
      renderFooter();
    }
    // The baseline is taken after all prefilling. The search text is not a control of form_, so
    // its entry is watched separately, which requires search_ to be set. lines_ is not part of the
    // form either; addItem() and removeItem() therefore mark the tracker themselves.
    tracker_ = DirtyTracker::forForm(form_);
    tracker_->watch({entryTextSource(search_->entry())});
    tracker_->reset();
    ready_ = true;
  }

  // Replaces the spinner with the search field, the quantity and price inputs and the add button,
  // and sets the pointers that select(), unselect() and addItem() use without a null check.
  void buildAddArea(std::vector<InventoryItemViewModel> candidates) {
    clearChildren(*addArea_);
    const auto l10n = currentL10n();
    // Editing the text drops the current choice, so a line is built from an item picked in the
    // list and not from whatever was typed.
    search_ = Gtk::make_managed<InventoryItemSearchField>(
        std::move(candidates),
        InventoryItemSearchFieldOptions{.name = "purchase-search",
                                        .showTypeBadge = true,
                                        .onSelected = [this](const InventoryItemViewModel& item) { select(item); },
                                        .onChanged = [this](const std::string&) { unselect(); }});
    addArea_->pack_start(*search_, Gtk::PACK_SHRINK);
    unit_ = Gtk::make_managed<Gtk::Label>();
    unit_->set_name("purchase-unit");
    auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    fields->set_homogeneous(true);
    auto* quantity = Gtk::make_managed<TarvexNumberInput>(
        quantity_, TarvexNumberInputOptions{
                       .name = "purchase-quantity",
                       .label = std::string(l10n->sCantidad2()),
                       .leading = unit_,
                       .messages = ValidationMessages{{"positive", [] {
                                                         return std::string(currentL10n()->sLaCantidadDebeSerMayorA0());
                                                       }}}});
    // Kept in a member, unlike the quantity input, because select() writes the suggested price
    // into its entry.
    priceInput_ = Gtk::make_managed<TarvexNumberInput>(
        price_, TarvexNumberInputOptions{
                    .name = "purchase-price",
                    .label = std::string(l10n->sPrecioUnitario3()),
                    .prefix = "$",
                    .buttonsEnabled = false,
                    .messages = ValidationMessages{
                        {"positive", [] { return std::string(currentL10n()->sElPrecioDebeSerMayorA0()); }}}});
    fields->pack_start(*quantity, Gtk::PACK_EXPAND_WIDGET);
    fields->pack_start(*priceInput_, Gtk::PACK_EXPAND_WIDGET);
    addArea_->pack_start(*fields, Gtk::PACK_SHRINK);
    auto* addContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    addContent->pack_start(*Gtk::make_managed<IconGlyph>(IconCodes::add, 18), Gtk::PACK_SHRINK);
    addContent->pack_start(*Gtk::make_managed<Gtk::Label>(std::string(l10n->commonAdd())), Gtk::PACK_SHRINK);
    add_ = Gtk::make_managed<Gtk::Button>();
    add_->set_name("purchase-add");
    add_->add(*addContent);
    add_->set_halign(Gtk::ALIGN_END);
    add_->signal_clicked().connect([this] { addItem(); });
    addArea_->pack_start(*add_, Gtk::PACK_SHRINK);
    addArea_->show_all();
    // add_ is set by now, so refreshAdd() can act on it. The direct call after the two listeners
    // gives the button its first state: nothing is selected yet, so it starts insensitive.
    fieldWatch_ += quantity_->changes().listen([this](const FormControlChange&) { refreshAdd(); });
    fieldWatch_ += price_->changes().listen([this](const FormControlChange&) { refreshAdd(); });
    refreshAdd();
  }

  // Keeps a copy of the item, so the choice does not depend on the search field's list. A product
  // has no unit here, and its empty text also clears the unit left by an ingredient picked before.
  void select(const InventoryItemViewModel& item) {
    selected_ = item;
    const auto* ingredient = std::get_if<IngredientViewModel>(&item);
    unit_->set_text(ingredient != nullptr ? unitSymbol(ingredient->unit) : std::string());
    // The item's buying price is only a starting value; the user can type what was actually paid
    // before adding the line.
    priceInput_->entry().set_text(priceFieldText(purchaseCandidatePrice(item)));
    refreshAdd();
  }

  // Leaves quantity and price as they are. Only the choice and its unit go, which is enough to
  // disable adding.
  void unselect() {
    selected_.reset();
    unit_->set_text("");
    refreshAdd();
  }

  // Applies the same rule as purchaseFieldPositive() and also requires a choice. With an item
  // selected, quantity 2 and no price, the result is false; a price of 1.5 makes it true. A change
  // to either rule belongs in both places, or the button and the field messages disagree.
  bool addFormValid() const {
    return selected_ && quantity_->value() && *quantity_->value() > 0 && price_->value() && *price_->value() > 0;
  }

  void refreshAdd() {
    // The button is null until buildAddArea() has created it.
    if (add_ == nullptr) return;
    const bool valid = addFormValid();
    add_->set_sensitive(valid);
    if (valid) add_->get_style_context()->remove_class("purchase-add-disabled");
    else add_->get_style_context()->add_class("purchase-add-disabled");
  }

  // Checks everything again instead of relying on the button being insensitive. The fields are
  // marked touched before the validity test, so that a rejected value can show its message.
  void addItem() {
    if (!selected_) {
      showTarvexSnackbar(*this, std::string(currentL10n()->sSeleccionaUnProductoOIngrediente()), SnackbarVariant::error);
      return;
    }
    quantity_->markAsTouched();
    price_->markAsTouched();
    if (!quantity_->valid() || !price_->valid()) return;
    const double quantity = *quantity_->value();
    const double price = *price_->value();
    // Adding a line changes lines_, which the form's controls do not see, and the fields are reset
    // right afterwards. Without this mark the tracker would have no lasting sign of the edit.
    if (tracker_) tracker_->mark();
    const StockEntityType kind = std::holds_alternative<IngredientViewModel>(*selected_) ? StockEntityType::ingredient
                                                                                         : StockEntityType::product;
    // Must run before the search text is cleared: that edit can reach unselect() through
    // onChanged, and selected_ would then be empty when dereferenced here.
    lines_ = addPurchaseLine(std::move(lines_), kind, purchaseCandidateId(*selected_), purchaseCandidateName(*selected_), quantity, price);
    // The add area starts again.
    search_->entry().set_text("");
    selected_.reset();
    unit_->set_text("");
    quantity_->setValue(1.0);
    price_->setValue(std::nullopt);
    // Follows the resets because an empty price fails its validator; left touched, the field would
    // greet the next item with an error.
    quantity_->markAsUntouched();
    price_->markAsUntouched();
    renderLines();
    renderFooter();
    refreshAdd();
  }

  void removeItem(std::size_t index) {
    // The buttons keep their old index until the deferred redraw. With two lines, a second press
    // on the last one arrives with index 1 when only one line is left, and is dropped here.
    if (index >= lines_.size()) return;
    if (tracker_) tracker_->mark();
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    // After the button's own signal: the list it sits in is rebuilt.
    Glib::signal_idle().connect_once(whileAlive(*this, [this] {
      renderLines();
      renderFooter();
    }));
  }

  void renderLines() {
    clearChildren(*linesArea_);
    if (lines_.empty()) return;
    const auto l10n = currentL10n();
    auto* heading = Gtk::make_managed<Gtk::Label>(std::string(l10n->sArticulosDeLaCompra()));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("purchase-heading");
    linesArea_->pack_start(*heading, Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // With no horizontal scrolling, long names are cut with an ellipsis instead. The list takes
    // its natural height up to 240 pixels and scrolls vertically beyond that.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_propagate_natural_height(true);
    scroller->set_max_content_height(240);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const PurchaseItemDraft& line = lines_[i];
      const std::string name = "purchase-line-" + std::to_string(i);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->set_name(name);
      row->get_style_context()->add_class("purchase-line");
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* title = Gtk::make_managed<Gtk::Label>(line.name);
      title->set_xalign(0);
      title->set_ellipsize(Pango::ELLIPSIZE_END);
      title->get_style_context()->add_class("purchase-line-name");
      texts->pack_start(*title, Gtk::PACK_SHRINK);
      auto* detail = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
      auto* times = Gtk::make_managed<Gtk::Label>(quantityTimesText(*l10n, line.quantity));
      times->set_name(name + "-text");
      times->get_style_context()->add_class("purchase-line-detail");
      detail->pack_start(*times, Gtk::PACK_SHRINK);
      detail->pack_start(*Gtk::make_managed<CurrencyText>(container_, line.unitaryPriceBuy,
                                                          CurrencyText::Options{.prefix = "$"}),
                         Gtk::PACK_SHRINK);
      texts->pack_start(*detail, Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      auto* lineTotal = Gtk::make_managed<CurrencyText>(
          container_, line.total(), CurrencyText::Options{.prefix = "$", .textClass = std::string("label-large")});
      lineTotal->set_name(name + "-total");
      lineTotal->set_valign(Gtk::ALIGN_CENTER);
      row->pack_start(*lineTotal, Gtk::PACK_SHRINK);
      auto* remove = flatIconButton(IconCodes::deleteOutline, name + "-remove", std::string(l10n->sQuitarArticulo()),
                                    {.size = 20, .classes = {"purchase-line-remove"}});
      // Captures the position, not the draft, so it holds only while the rows match lines_; each
      // change to lines_ must be followed by renderLines().
      remove->signal_clicked().connect([this, i] { removeItem(i); });
      row->pack_start(*remove, Gtk::PACK_SHRINK);
      list->pack_start(*row, Gtk::PACK_SHRINK);
    }
    scroller->add(*list);
    linesArea_->pack_start(*scroller, Gtk::PACK_SHRINK);
    linesArea_->show_all();
  }

  // The buttons read lines_ and saving_ only when they are built, so whoever changes either must
  // call this again. It destroys the current buttons, and so must not run directly inside the
  // click handler of one of them.
  void renderFooter() {
    clearChildren(*footer_);
    const auto l10n = currentL10n();
    auto* total = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* label = Gtk::make_managed<Gtk::Label>(std::string(l10n->sTotal2()));
    label->get_style_context()->add_class("purchase-total-label");
    total->pack_start(*label, Gtk::PACK_SHRINK);
    auto* amount = Gtk::make_managed<CurrencyText>(container_, purchaseDraftTotal(lines_),
                                                   CurrencyText::Options{.prefix = "$", .textClass = std::string("title-medium")});
    amount->set_name("purchase-total");
    total->pack_start(*amount, Gtk::PACK_SHRINK);
    footer_->pack_start(*total, Gtk::PACK_SHRINK);
    // Cancel captures its own copy of the dialog handle and closes without a value, while a
    // finished save closes with true.
    footer_->pack_start(*makeDialogFooter({cancelDialogAction([dialog = dialog_] { dialog.close(); }, "purchase-cancel"),
                                           TarvexDialogAction{.label = std::string(l10n->commonSave()),
                                                              .onPressed = [this] { submit(); },
                                                              .kind = TarvexDialogActionKind::primary,
                                                              .icon = IconCodes::check,
                                                              .loading = saving_,
                                                              .disabled = lines_.empty() || saving_,
                                                              .name = "purchase-save"}}),
                        Gtk::PACK_SHRINK);
    footer_->show_all();
  }

  // Does all the checks before anything is written. Each early return leaves saving_ false, so the
  // user can correct the input and press again.
  void submit() {
    // One write at a time: a second press while saving records nothing more.
    if (saving_) return;
    const auto l10n = currentL10n();
    if (lines_.empty()) {
      showTarvexSnackbar(*this, std::string(l10n->sAgregaAlMenosUnArticuloALaCompra()), SnackbarVariant::error);
      return;
    }
    const std::optional<UserViewModel> user = container_.read(authProvider);
    if (!user) return;
    std::string reason;
    if (correction_) {
      // The role is read at the moment of saving, so a correction needs an administrator now,
      // whoever opened the dialog.
      if (user->role != UserRole::admin) {
        showTarvexSnackbar(*this, std::string(l10n->sSoloAdministradoresYGerentesPuedenEditarCompras()),
                           SnackbarVariant::error);
        return;
      }
      const std::string typed = reason_->value().value_or("");
      if (const std::optional<std::string> fault = reasonFaultText(typed)) {
        reason_->markAsTouched();
        showTarvexSnackbar(*this, *fault, SnackbarVariant::error);
        return;
      }
      // The dereference relies on reasonFaultText() having returned a fault for any text that
      // yields no trimmed reason; the two functions must agree on what is acceptable.
      reason = *trimmedChangeReason(typed);
    }
    // Blank notes are stored as absent: "  " trims to an empty string and becomes nullopt, while "
    // late " is kept as "late".
    std::optional<std::string> notes = trimWhiteSpace(notes_->value().value_or(""));
    if (notes->empty()) notes.reset();
    // Set before the coroutine starts, so a further press is refused at once. The redraw waits for
    // the idle loop because this runs inside the save button's own click, and rebuilding the
    // footer destroys that button.
    saving_ = true;
    Glib::signal_idle().connect_once(whileAlive(*this, [this] { renderFooter(); }));
    scope_.spawn(save(user->id, std::move(notes), std::move(reason)));
  }

  // Takes its strings by value so that the coroutine frame owns them across suspensions. The user
  // id is used only for a new purchase and the reason only for a correction.
  Task<void> save(std::string userId, std::optional<std::string> notes, std::string reason) {
    WidgetLiveness liveness(*this);
    const bool correcting = correction_.has_value();
    try {
      auto repository = container_.read(purchaseRepositoryProvider);
      if (correcting) {
        auto writing = repository->updatePurchase(correction_->purchase.id, purchaseInputsOf(lines_),
                                                  std::move(notes), std::move(reason));
        co_await std::move(writing);
      } else {
        // A new purchase is tied to the open working turn, looked up just before writing. The id
        // is optional and is passed on as it comes.
        auto turnReading = openWorkingTurnId(container_);
        std::optional<std::string> turnId = co_await std::move(turnReading);
        auto writing = repository->createPurchase(purchaseInputsOf(lines_), std::move(notes), std::move(userId),
                                                  std::move(turnId));
        co_await std::move(writing);
      }
      // If the dialog was closed during the write, the purchase stays recorded and there is simply
      // nothing left to notify or close.
      if (Gtk::Widget* mounted = liveness.mounted()) {
        const auto l10n = currentL10n();
        showTarvexSnackbar(*mounted,
                           std::string(correcting ? l10n->sCompraActualizadaExitosamente()
                                                  : l10n->sCompraRegistradaExitosamente()),
                           SnackbarVariant::success);
        // Reset before closing, so the guard does not see the saved changes as unsaved ones.
        if (tracker_) tracker_->reset();
        dialog_.close(true);
      }
      // Skips the code after the handler: saving_ stays true and the button stays disabled while
      // the dialog closes.
      co_return;
    } catch (...) {
      showStepFailure(liveness);
    }
    // Reached only after a failure. The lines and fields are untouched, so re-enabling the button
    // lets the user try again with the same input.
    if (liveness.alive()) {
      saving_ = false;
      renderFooter();
    }
  }

  ProviderContainer& container_;
  std::optional<PurchaseCorrection> correction_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<FormControl<std::string>> notes_;
  std::shared_ptr<FormControl<std::string>> reason_;
  std::shared_ptr<FormControl<double>> quantity_;
  std::shared_ptr<FormControl<double>> price_;
  std::shared_ptr<FormGroup> form_;
  std::shared_ptr<DirtyTracker> tracker_;
  // The drafts to be saved, in display order. The rows, the total and the inputs sent to the
  // repository are all derived from this list.
  std::vector<PurchaseItemDraft> lines_;
  std::optional<InventoryItemViewModel> selected_;
  Gtk::Box* addArea_ = nullptr;
  Gtk::Box* linesArea_ = nullptr;
  Gtk::Box* footer_ = nullptr;
  InventoryItemSearchField* search_ = nullptr;
  TarvexNumberInput* priceInput_ = nullptr;
  Gtk::Label* unit_ = nullptr;
  Gtk::Button* add_ = nullptr;
  bool ready_ = false;
  bool saving_ = false;
  SubscriptionBag fieldWatch_;
  // Declared last and therefore destroyed first, while the members that load() and save() work
  // with still exist.
  AsyncScope scope_;
};

}  // namespace

// The texts are chosen before the builder runs, because the builder moves the correction into the
// body. It captures these locals by reference, so it must run before this function returns.
void showPurchaseDialog(Gtk::Widget& context, ProviderContainer& container,
                        std::optional<PurchaseCorrection> correction) {
  const auto l10n = currentL10n();
  const bool correcting = correction.has_value();
  const std::string title(correcting ? l10n->sEditarCompra() : l10n->sNuevaCompra2());
  const std::string subtitle(correcting ? l10n->sModificaLosArticulosYDatosDeLaCompra()
                                        : l10n->sSeleccionaIngredientesOProductosYRegistraLaCompra());
  auto ignored = showTarvexDialog<bool>(context, [&](const DialogHandle<bool>& handle) -> Gtk::Widget* {
    auto* body = Gtk::make_managed<PurchaseDialogBody>(container, std::move(correction), handle);
    WidgetLiveness alive(*body);
    auto* guard = Gtk::make_managed<UnsavedChangesGuard>(
        [body, alive] {
          if (!alive.alive()) return false;
          auto tracker = body->trackerIfReady();
          return tracker && tracker->isDirty();
        },
        *body);
    return makeResponsiveDialog(title, subtitle, *guard, &body->footer(), DialogSize::large, true);
  });
}

}  // namespace tarvex
